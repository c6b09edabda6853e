// Every 3-D shape of the client as a GL display list with a fixed number:
// the ".tri" meshes, the built-in shapes and the GLU shapes, built once at
// start, and each list's exhaust offset for the engine flame.
#pragma once
#include <cstdint>

// Display lists 1 to 120 belong to the models; `reservedisplaylists` claims
// them before anything else can be handed list numbers.
constexpr int maxmodellist = 120;

// Per display list: the z of the engine flame in the model's frame (the last
// exhaust marker met when the list was compiled; lists without one inherit
// the value of the models compiled before them).
extern float exhaustoffset[maxmodellist + 1];

// Defines lists 1 to 120 as empty lists, so glGenLists (fonts, text) can
// never return them and a model that fails to load draws nothing. Called
// once from the GL set-up, before fonts or anything else take list numbers.
void reservedisplaylists();

// How a list of the model table is built: from built-in geometry, always
// with immediate calls, or in the array form when the model has normals and
// interleaved arrays are on.
enum ModelForm { modelbuiltin, modelimmediate, modelchoice };

struct ModelEntry {
    const char *file;  // none for a built-in shape
    uint32_t list;
    float scale;
    int texmode, normalmode;
    int form;
};

// Every list in building order (the order matters: models without an
// exhaust marker inherit the offset of the ones before them).
extern const ModelEntry modeltable[];
extern const int nummodelentries;

// Builds every list of the model table, in its order.
void loadmodels();

// Reads a mesh and compiles it into `list` with immediate-mode calls, or
// from one interleaved array. A file that does not open leaves the list as
// it was; either way exhaustoffset[list] takes the current exhaust offset.
void loadtri(const char *file, uint32_t list, float scale, int texmode, int normalmode, int raw);
void loadtriarrays(const char *file, uint32_t list, float scale, int texmode, int normalmode, int raw);
