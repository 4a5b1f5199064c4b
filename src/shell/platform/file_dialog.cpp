#include "shell/platform/file_dialog.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "shell/platform/ui.h"

namespace fs = std::filesystem;

namespace Platform {

namespace {
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

bool MatchesPattern(const std::string& fileName, const std::string& pattern) {
    // Several patterns, separated by spaces: any of them.
    if (const size_t space = pattern.find(' '); space != std::string::npos)
        return MatchesPattern(fileName, pattern.substr(0, space)) || MatchesPattern(fileName, pattern.substr(space + 1));
    if (pattern == "*" || pattern == "*.*") return true;
    if (pattern.size() < 2 || pattern[0] != '*' || pattern[1] != '.') return fileName == pattern;
    const std::string ext = Lower(pattern.substr(1));
    if (fileName.size() <= ext.size()) return false;
    return Lower(fileName.substr(fileName.size() - ext.size())) == ext;
}

std::vector<FolderEntry> ListFolder(const std::string& folder, const std::string& pattern, std::string* error) {
    std::vector<FolderEntry> folders, files;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path("/") : fs::path(folder), ec);
    if (ec) {
        if (error) *error = ec.message();
    } else {
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.') continue;
            std::error_code typeError;
            if (it->is_directory(typeError)) {
                folders.push_back({name, true});
            } else if (it->is_regular_file(typeError) && MatchesPattern(name, pattern)) {
                files.push_back({name, false});
            }
        }
        if (error) error->clear();
    }
    auto byName = [](const FolderEntry& a, const FolderEntry& b) {
        const std::string la = Lower(a.name), lb = Lower(b.name);
        return la != lb ? la < lb : a.name < b.name;
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<FolderEntry> out;
    const fs::path p(folder);
    if (p.has_relative_path() && p != p.root_path()) out.push_back({"..", true});
    out.insert(out.end(), folders.begin(), folders.end());
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

namespace {

struct Browser {
    std::string folder;
    std::string fileName;
    int filter = 0;
    std::vector<FolderEntry> entries;
    std::string error;
    int selected = -1;
    std::string message;

    void Refresh(const std::vector<FileFilter>& filters) {
        const std::string pattern = filters.empty() ? "*" : filters[size_t(filter)].pattern;
        entries = ListFolder(folder, pattern, &error);
        selected = -1;
    }
    void Enter(const std::string& name, const std::vector<FileFilter>& filters) {
        fs::path next = name == ".." ? fs::path(folder).parent_path() : fs::path(folder) / name;
        std::error_code ec;
        fs::path canon = fs::weakly_canonical(next, ec);
        folder = (ec ? next : canon).string();
        if (folder.empty()) folder = fs::path("/").string();
        fileName.clear();
        message.clear();
        Refresh(filters);
    }
};

}  // namespace

namespace {

// The folder the dialog starts in: the one asked for, else the home folder,
// else the root.
std::string StartFolder(const std::string& asked) {
    std::error_code ec;
    if (!asked.empty() && fs::is_directory(asked, ec)) return asked;
    const std::string home = HomeFolder();
    return fs::is_directory(home, ec) ? home : "/";
}

const ImVec4 kErrorColour(0.7f, 0, 0, 1);

// One showing of the dialog: the browser's state, what was chosen, and the
// parts of the popup drawn in order each frame.
class OpenDialog {
public:
    explicit OpenDialog(const OpenDialogRequest& request) : request_(request) {
        b_.folder = StartFolder(request.initialFolder);
        b_.Refresh(request.filters);
    }

    // One frame of the dialog's own loop; false once it has closed.
    bool Frame(bool escape, const DialogHost& host) {
        UI::BeginFrame();
        if (host.drawBehind) host.drawBehind();
        if (first_) ImGui::OpenPopup(PopupId().c_str());
        first_ = false;
        PlacePopup();
        ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0.95f, 0.95f, 0.95f, 1));
        bool keepOpen = true;
        if (ImGui::BeginPopupModal(PopupId().c_str(), &keepOpen, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove)) {
            DrawContents(escape);
            if (done_) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        } else {
            done_ = true;
        }
        if (!keepOpen) done_ = true;
        ImGui::PopStyleColor();
        UI::EndFrame();
        host.present();
        return !done_;
    }

    const std::string& chosen() const { return chosen_; }
    const std::string& folder() const { return b_.folder; }

private:
    std::string PopupId() const { return request_.title + "###openDialog"; }

    void PlacePopup() const {
        const ImGuiViewport* view = ImGui::GetMainViewport();
        const float d = UI::Density();
        const ImVec2 size(std::min(view->Size.x - 20.0f * d, 620.0f * d), std::min(view->Size.y - 60.0f * d, 440.0f * d));
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        ImGui::SetNextWindowPos(ImVec2(view->Pos.x + view->Size.x * 0.5f, view->Pos.y + view->Size.y * 0.5f),
                                ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    }

    void DrawContents(bool escape) {
        DrawLookIn();
        DrawListing();
        const bool typedEnter = DrawNameField();
        DrawTypeChoice();
        DrawButtonsAndAct(typedEnter, escape);
    }

    void DrawLookIn() {
        ImGui::TextUnformatted("Look in:");
        ImGui::SameLine();
        if (ImGui::Button("Up") && fs::path(b_.folder) != fs::path(b_.folder).root_path()) b_.Enter("..", request_.filters);
        ImGui::SameLine();
        ImGui::TextUnformatted(b_.folder.c_str());
    }

    // The folder's entries: a click selects, a double click opens a folder or
    // chooses a file.
    void DrawListing() {
        const float footer = ImGui::GetFrameHeightWithSpacing() * 3.0f + 8.0f * UI::Density();
        ImGui::BeginChild("##files", ImVec2(0, -footer), true);
        if (!b_.error.empty()) ImGui::TextColored(kErrorColour, "%s", b_.error.c_str());
        std::string enter;
        for (size_t i = 0; i < b_.entries.size(); ++i) {
            const FolderEntry& e = b_.entries[i];
            const std::string label = (e.isFolder ? e.name + "/" : e.name) + "##" + std::to_string(i);
            if (!ImGui::Selectable(label.c_str(), b_.selected == int(i), ImGuiSelectableFlags_AllowDoubleClick)) continue;
            b_.selected = int(i);
            if (!e.isFolder) b_.fileName = e.name;
            if (!ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) continue;
            if (e.isFolder) {
                enter = e.name;
            } else {
                chosen_ = (fs::path(b_.folder) / e.name).string();
                done_ = true;
            }
        }
        ImGui::EndChild();
        if (!enter.empty()) b_.Enter(enter, request_.filters);
    }

    // True when Enter was pressed in the field.
    bool DrawNameField() {
        ImGui::TextUnformatted("File name:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(-1);
        // The name field has the keyboard from the start: type a name or a path, then Enter.
        if (frames_++ < 3 && !ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
        return ImGui::InputText("##name", &b_.fileName, ImGuiInputTextFlags_EnterReturnsTrue);
    }

    void DrawTypeChoice() {
        ImGui::TextUnformatted("Files of type:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(-1);
        if (request_.filters.empty()) return;
        auto filterText = [&](size_t i) { return request_.filters[i].name + " (" + request_.filters[i].pattern + ")"; };
        if (!ImGui::BeginCombo("##type", filterText(size_t(b_.filter)).c_str())) return;
        for (size_t i = 0; i < request_.filters.size(); ++i) {
            if (ImGui::Selectable(filterText(i).c_str(), int(i) == b_.filter)) {
                b_.filter = int(i);
                b_.Refresh(request_.filters);
            }
        }
        ImGui::EndCombo();
    }

    void DrawButtonsAndAct(bool typedEnter, bool escape) {
        const float d = UI::Density();
        if (!b_.message.empty()) ImGui::TextColored(kErrorColour, "%s", b_.message.c_str());
        else ImGui::TextUnformatted("");
        ImGui::SameLine(ImGui::GetWindowWidth() - 180.0f * d);
        const bool open = ImGui::Button("Open", ImVec2(80.0f * d, 0));
        ImGui::SameLine();
        const bool cancel = ImGui::Button("Cancel", ImVec2(80.0f * d, 0)) || escape;
        if ((open || typedEnter) && !done_) OpenWhatIsTyped();
        if (cancel) done_ = true;
    }

    // Open or Enter: the selected folder when no name is typed, else the
    // typed name or path (a folder is entered, a file chosen).
    void OpenWhatIsTyped() {
        if (b_.fileName.empty()) {
            if (b_.selected >= 0 && b_.entries[size_t(b_.selected)].isFolder)
                b_.Enter(b_.entries[size_t(b_.selected)].name, request_.filters);
            return;
        }
        fs::path p(b_.fileName);
        if (p.is_relative()) p = fs::path(b_.folder) / p;
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            b_.Enter(p.string(), request_.filters);
        } else if (fs::is_regular_file(p, ec)) {
            chosen_ = p.string();
            done_ = true;
        } else {
            b_.message = "File not found.";
        }
    }

    const OpenDialogRequest& request_;
    Browser b_;
    std::string chosen_;
    bool done_ = false;
    bool first_ = true;
    int frames_ = 0;
};

}  // namespace

std::string ShowOpenDialog(const OpenDialogRequest& request, const DialogHost& host, std::string* folderUsed) {
    OpenDialog dialog(request);
    for (bool open = true; open;) {
        const Uint64 start = SDL_GetTicks64();
        bool escape = false;
        if (!host.pumpEvents(escape)) break;
        open = dialog.Frame(escape, host);
        // Without vertical sync nothing else holds this loop back.
        const Uint64 spent = SDL_GetTicks64() - start;
        if (spent < 16) SDL_Delay(Uint32(16 - spent));
    }
    if (folderUsed) *folderUsed = dialog.folder();
    return dialog.chosen();
}

}  // namespace Platform
