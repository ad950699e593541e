// The glTF and OBJ loaders' code, compiled once for the web build (on the desktop it comes from
// their system libraries). Images in glTF files are read by the mesh importer itself.
#define TINYGLTF_IMPLEMENTATION
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_gltf.h>
#include <tiny_obj_loader.h>
