// libFuzzer target: any bytes as a ".tri" file, read and compiled once in
// the texture and normal mode the first byte picks (the fuzzer reaches
// every mode by changing that byte). Nothing may read out of bounds, and no
// output value may be NaN or infinite.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "formats/tri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const int raw = data[0] & 1;
    const int texmode = (data[0] >> 1) % 6;
    const int normalmode = (data[0] >> 4) % 5;
    TriMesh mesh;
    parsetri(reinterpret_cast<const char *>(data + 1), size - 1, raw, &mesh);
    if (mesh.triangles.size() > size_t(maxtritriangles)) std::abort();
    TriCompileState state;
    TriCompiled out;
    compiletri(mesh, 1.5f, texmode, normalmode, raw, &state, &out);
    size_t drawn = 0;
    for (const TriTriangle &t : mesh.triangles) drawn += t.kind != trihidden;
    if (out.vertices.size() != 3 * drawn) std::abort();
    for (const TriVertex &v : out.vertices) {
        const float *f = &v.s;
        for (int k = 0; k < 8; k++)
            if (!std::isfinite(f[k])) std::abort();
    }
    if (!std::isfinite(state.exhaust)) std::abort();
    return 0;
}
