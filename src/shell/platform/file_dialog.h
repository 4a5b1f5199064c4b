// The modal file-open dialog: a folder browser with file filters, drawn with
// Dear ImGui over the main window. While it is up it runs a loop of its own,
// so the caller's loop (and the emulation) stands still, as with a native
// modal dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Platform {

struct FileFilter {
    std::string name;     // "NES ROM Files"
    std::string pattern;  // "*.nes", or several: "*.nsf *.nsfe"; "*.*" and "*" match every file
};

// Whether a file name matches a pattern of the form "*", "*.*" or "*.ext"
// (the extension compared without regard to case), or one of several such
// separated by spaces ("*.nsf *.nsfe").
bool MatchesPattern(const std::string& fileName, const std::string& pattern);

// One folder's listing as the dialog shows it: ".." first (unless at the
// root), then the folders, then the files that pass the filter, each group
// sorted without regard to case; hidden entries (leading dot) and anything
// that is neither a folder nor a plain file (pipes, devices) left out.
struct FolderEntry {
    std::string name;
    bool isFolder = false;
    friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};
std::vector<FolderEntry> ListFolder(const std::string& folder, const std::string& pattern, std::string* error = nullptr);

// The user's home folder: $HOME, else the password database, else "/".
std::string HomeFolder();

struct OpenDialogRequest {
    std::string title;
    std::vector<FileFilter> filters;
    std::string initialFolder;
};

// What the dialog needs of its host for its own loop.
struct DialogHost {
    // Drains window events into the controls; false when the program is asked
    // to close (the dialog is then cancelled and the request left for the host).
    // Sets `escape` when Escape was pressed in the main window.
    std::function<bool(bool& escape)> pumpEvents;
    // Draws what stands behind the dialog (inside the controls' frame).
    std::function<void()> drawBehind;
    // Presents the window.
    std::function<void()> present;
};

// Shows the dialog until a file is chosen or it is cancelled. The chosen
// file's full path, or empty on cancel. `folderUsed` receives the folder the
// dialog was in when it closed.
std::string ShowOpenDialog(const OpenDialogRequest& request, const DialogHost& host, std::string* folderUsed = nullptr);

}  // namespace Platform
