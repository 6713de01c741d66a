#include "scene_folder_access.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// Why a URI may not be read as a file of the folder, or empty when it may.
const char* uriFault(const std::string& uri) {
    if (uri.empty()) return "is empty";
    if (uri.find('\0') != std::string::npos) return "holds a zero byte";
    if (uri.front() == '/') return "is an absolute path";
    if (uri.find(':') != std::string::npos) return "is not a file name (only data: URIs and files beside the scene)";
    size_t start = 0;
    while (start <= uri.size()) {
        const size_t end = std::min(uri.find('/', start), uri.size());
        if (uri.compare(start, end - start, "..") == 0) return "leaves the scene's folder";
        start = end + 1;
    }
    return nullptr;
}

}  // namespace

SceneFolderAccess::SceneFolderAccess(std::filesystem::path folder, uint64_t budgetBytes)
    : budgetBytes_(budgetBytes) {
    if (!folder.empty()) folderPrefix_ = std::filesystem::absolute(folder).lexically_normal().string() + "/";
    // lexically_normal keeps a folder's last '/'; one is enough.
    if (folderPrefix_.size() >= 2 && folderPrefix_.ends_with("//")) folderPrefix_.pop_back();
}

tinygltf::FsCallbacks SceneFolderAccess::callbacks() {
    tinygltf::FsCallbacks callbacks{};
    callbacks.FileExists = [](const std::string& path, void* self) {
        return static_cast<SceneFolderAccess*>(self)->fileExists(path);
    };
    // The library's own expansion would follow ~ and environment variables.
    callbacks.ExpandFilePath = [](const std::string& path, void*) { return path; };
    callbacks.ReadWholeFile = [](std::vector<unsigned char>* out, std::string* error, const std::string& path,
                                 void* self) {
        return static_cast<SceneFolderAccess*>(self)->readWholeFile(out, error, path);
    };
    callbacks.WriteWholeFile = [](std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
        if (error) *error = "writing is not allowed";
        return false;
    };
    callbacks.user_data = this;
    return callbacks;
}

void SceneFolderAccess::refuse(const std::string& uri, const char* why) {
    if (firstRefusal_.empty()) firstRefusal_ = "URI '" + uri + "' " + why;
}

std::string SceneFolderAccess::uriOf(const std::string& path) const {
    if (folderPrefix_.empty()) return path;  // joined to no folder
    if (!path.starts_with(folderPrefix_)) return {};
    return path.substr(folderPrefix_.size());
}

bool SceneFolderAccess::fileExists(const std::string& path) {
    // The library also tries the URI in the working folder: never allowed.
    if (!folderPrefix_.empty() && !path.starts_with(folderPrefix_)) return false;
    const std::string uri = uriOf(path);
    if (const char* fault = uriFault(uri)) {
        refuse(uri, fault);
        return false;
    }
    if (folderPrefix_.empty()) {
        refuse(uri, "is not a file in the scene's folder");
        return false;
    }
    std::error_code error;
    // Not a folder, nor a device or pipe that could be read without end.
    if (!std::filesystem::is_regular_file(path, error)) {
        refuse(uri, "is not a file in the scene's folder");
        return false;
    }
    return true;
}

bool SceneFolderAccess::readWholeFile(std::vector<unsigned char>* out, std::string* error, const std::string& path) {
    if (!fileExists(path)) {
        if (error) *error = "not a file in the scene's folder";
        return false;
    }
    std::error_code sizeError;
    const uint64_t size = std::filesystem::file_size(path, sizeError);
    if (sizeError || size > budgetBytes_) {
        refuse(uriOf(path), sizeError ? "cannot be read" : "makes the scene larger than 256 MB");
        if (error) *error = "too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The file may have changed since its size was taken.
    if (out->size() != size) {
        refuse(uriOf(path), "cannot be read");
        if (error) *error = "cannot be read";
        return false;
    }
    budgetBytes_ -= size;
    return true;
}
