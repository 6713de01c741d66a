// The glTF library's code, compiled here once (it is a single header). Built
// without its image decoding and file access (content/CMakeLists.txt), it
// uses the import's callbacks for both (gltf_import.cpp,
// scene_folder_access.cpp).
// Its writing code uses std::ofstream even without its file access.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
