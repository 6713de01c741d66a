/*
 * Cuts a program's path into the texts the intro types and builds the prompts from the same
 * pieces, through WindowsPath for a drive path and directly for a slash path.
 */
#include "app/intro_path.h"

#include <cctype>

WindowsPath splitWindowsCommandLine(std::string_view commandLine) {
    std::string text(commandLine);
    if (!text.empty() && text[0] == '"') text.erase(0, 1);
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));

    WindowsPath path;
    const size_t driveLength = text.size() < 2 ? text.size() : 2;
    path.drive = text.substr(0, driveLength);
    const std::string_view rest = std::string_view(text).substr(driveLength);
    const size_t lastBackslash = rest.rfind('\\');
    if (lastBackslash == std::string_view::npos) {
        path.name = rest;
    } else {
        path.folder = rest.substr(0, lastBackslash);
        path.name = rest.substr(lastBackslash + 1);
    }
    // A quoted line ends in the closing quote and a blank.
    if (path.name.size() > 1 && path.name[path.name.size() - 2] == '"') path.name.resize(path.name.size() - 2);
    return path;
}

IntroScript introScriptForWindows(const WindowsPath& path) {
    return {path.drive, path.drive + "\\>", path.folder, path.drive + path.folder + ">", path.name};
}

IntroScript introScriptForProgramPath(std::string_view path) {
    const size_t lastSlash = path.rfind('/');
    std::string folder(lastSlash == std::string_view::npos ? std::string_view() : path.substr(0, lastSlash));
    // Empty both for a bare name and for a program in the root: "/demo" has its last slash at 0,
    // so the folder typed is "/" and its prompt "/$ ".
    if (folder.empty()) folder = "/";
    const std::string_view name = lastSlash == std::string_view::npos ? path : path.substr(lastSlash + 1);
    return {"cd /", "/$ ", folder, folder + "$ ", "./" + std::string(name)};
}
