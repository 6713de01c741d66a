#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The file access the glTF library is given: the files a scene's URIs name,
// only inside the scene's folder (no absolute path, no ".." step, no URI
// scheme), only regular files, and no more bytes in all than a budget. The
// first URI refused is kept with the reason: the import fails with it, which
// names the fault more clearly than the library's "file not found".

namespace tinygltf {
struct FsCallbacks;
}

class SceneFolderAccess {
public:
    // An empty folder allows no file at all.
    SceneFolderAccess(std::filesystem::path folder, uint64_t budgetBytes);

    // Callbacks that call this object, which must outlive their use.
    tinygltf::FsCallbacks callbacks();

    // The folder as the library joins URIs to it ("" when there is none).
    const std::string& baseDirectory() const { return folderPrefix_; }

    // The first URI refused, as "URI 'x' why", or empty when none was.
    const std::string& firstRefusal() const { return firstRefusal_; }

private:
    // The URI of a path the library asks for when it lies in the folder
    // (the library joins the folder and the URI), otherwise empty; without a
    // folder the path itself.
    std::string uriOf(const std::string& path) const;
    bool fileExists(const std::string& path);
    bool readWholeFile(std::vector<unsigned char>* out, std::string* error, const std::string& path);

    std::string folderPrefix_;  // the folder and a '/'; empty: none
    uint64_t budgetBytes_;
    void refuse(const std::string& uri, const char* why);

    std::string firstRefusal_;
};
