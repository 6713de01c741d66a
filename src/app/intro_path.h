#pragma once
#include <string>
#include <string_view>

// What the boot intro types to "launch" the program: a change to the root,
// a change into the program's folder, and the program's name, with the
// prompts the fake shell shows between them.
struct IntroScript {
    std::string root;          // typed first: "C:" (a drive change); "cd /"
    std::string rootPrompt;    // "C:\>"; "/$ "
    std::string folder;        // typed after "cd ": "\Games\Demo"; "/home/me/ostrel"
    std::string folderPrompt;  // "C:\Games\Demo>"; "/home/me/ostrel$ "
    std::string name;          // typed last: "demo.exe"; "./ostrel"
};

// Drive, folder and name of a Windows command line that starts with the
// program's drive-qualified path, quoted or not: "\"C:\Games\Demo\demo.exe\" "
// gives "C:", "\Games\Demo" and "demo.exe". The drive letter is upper-cased.
// Parts a short line does not reach are empty.
struct WindowsPath {
    std::string drive;
    std::string folder;
    std::string name;
};
WindowsPath splitWindowsCommandLine(std::string_view commandLine);

IntroScript introScriptForWindows(const WindowsPath& path);
// Our programs have no drive: the intro changes to "/", then to the folder
// of the program's absolute path, and starts it with "./name".
IntroScript introScriptForProgramPath(std::string_view path);
