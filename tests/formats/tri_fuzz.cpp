// libFuzzer target: any bytes as a ".tri" file, read and compiled in every
// texture and normal mode. Nothing may read out of bounds, and no output
// value may be NaN or infinite.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "formats/tri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const int raw = data[0] & 1;
    TriMesh mesh;
    parsetri(reinterpret_cast<const char *>(data + 1), size - 1, raw, &mesh);
    if (mesh.triangles.size() > size_t(maxtritriangles)) std::abort();
    TriCompileState state;
    TriCompiled out;
    for (int texmode = 0; texmode <= 5; texmode++)
        for (int normalmode = 0; normalmode <= 4; normalmode++) {
            compiletri(mesh, 1.5f, texmode, normalmode, raw, &state, &out);
            for (const TriVertex &v : out.vertices) {
                const float *f = &v.s;
                for (int k = 0; k < 8; k++)
                    if (!std::isfinite(f[k])) std::abort();
            }
        }
    if (!std::isfinite(state.exhaust)) std::abort();
    return 0;
}
