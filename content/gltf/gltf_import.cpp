// The glTF library is tinygltf (Debian's libtinygltf-dev), chosen over assimp
// for a small surface facing untrusted files: it reads glTF alone, its whole
// code is one header compiled into this library (so the sanitizers and the
// fuzzer see into it), it leaves image bytes undecoded through a callback and
// reaches files only through callbacks. What it lets through (indices,
// offsets, numbers, hierarchy) is checked by the conversion steps.
#include "gltf_import.h"

#include <tiny_gltf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "gltf_conversion.h"
#include "scene_folder_access.h"

namespace {

// Keeps an image's encoded bytes as the file holds them. For an image in a
// buffer view the library passes bytes it has not checked against the
// buffer: those are taken later, through the checked view.
bool keepEncodedImage(tinygltf::Image* image, int, std::string*, std::string*, int, int, const unsigned char* bytes,
                      int size, void*) {
    if (image->bufferView < 0 && size > 0) image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

std::string firstLine(const std::string& text) {
    const size_t start = text.find_first_not_of("\n ");
    if (start == std::string::npos) return "not a glTF file";
    return text.substr(start, text.find('\n', start) - start);
}

bool isBinary(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
}

// The length of the JSON text: a .glb's first chunk (its length follows the
// 12-byte header), or the whole of a .gltf.
uint64_t jsonBytes(const std::vector<uint8_t>& bytes) {
    if (!isBinary(bytes)) return bytes.size();
    if (bytes.size() < 16) return 0;
    return uint64_t{bytes[12]} | uint64_t{bytes[13]} << 8 | uint64_t{bytes[14]} << 16 | uint64_t{bytes[15]} << 24;
}

// The scene of a file's bytes; throws ImportError.
ImportedScene convert(const std::vector<uint8_t>& bytes, const std::filesystem::path& folder, uint64_t budget,
                      ImportWarnings& warnings) {
    if (bytes.size() > kGltfMaxBytes) throw ImportError("larger than 256 MB");
    if (jsonBytes(bytes) > kGltfMaxJsonBytes) throw ImportError("its JSON text is larger than 64 MB");
    SceneFolderAccess access(folder, budget);
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks(access.callbacks());
    loader.SetImageLoader(keepEncodedImage, nullptr);
    tinygltf::Model model;
    std::string error;
    std::string libraryWarnings;  // the library's: what it skips fails the checks below
    const bool loaded =
        isBinary(bytes)
            ? loader.LoadBinaryFromMemory(&model, &error, &libraryWarnings, bytes.data(),
                                          static_cast<unsigned int>(bytes.size()), access.baseDirectory())
            : loader.LoadASCIIFromString(&model, &error, &libraryWarnings, reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<unsigned int>(bytes.size()), access.baseDirectory());
    // A refused URI is the fault whether or not the library went on.
    if (!access.firstRefusal().empty()) throw ImportError(access.firstRefusal());
    if (!loaded) throw ImportError(firstLine(error));

    ImportedScene scene;
    const std::vector<int32_t> textureImages = convertImages(model, scene);
    convertMaterials(model, textureImages, scene);
    convertMeshes(model, warnings, scene);
    convertNodes(model, warnings, scene);
    convertAnimations(model, warnings, scene);
    return scene;
}

GltfImport import(const std::vector<uint8_t>& bytes, const std::string& fileName, const std::filesystem::path& folder,
                  uint64_t budget) {
    GltfImport result;
    ImportWarnings warnings;
    try {
        result.scene = convert(bytes, folder, budget, warnings);
    } catch (const ImportError& error) {
        result.error = fileName + ": " + error.what();
    } catch (const std::bad_alloc&) {
        result.error = fileName + ": out of memory";
    } catch (const std::exception& error) {
        // The library indexes some lists with at(), which throws on a file
        // that gives a wrong length.
        result.error = fileName + ": not a glTF file the library can read (" + error.what() + ")";
    }
    if (!result.error.empty()) result.scene = {};
    for (const std::string& warning : warnings.take()) result.warnings.push_back(fileName + ": " + warning);
    return result;
}

}  // namespace

GltfImport importGltf(const std::vector<uint8_t>& bytes, const std::string& fileName,
                      const std::filesystem::path& folder) {
    return import(bytes, fileName, folder, kGltfMaxBytes);
}

GltfImport importGltfFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {{}, name + ": not a file", {}};
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error) return {{}, name + ": cannot be read", {}};
    if (size > kGltfMaxBytes) return {{}, name + ": larger than 256 MB", {}};
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() != size) return {{}, name + ": cannot be read", {}};
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    return import(bytes, name, folder, kGltfMaxBytes - size);
}
