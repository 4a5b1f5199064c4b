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

std::string ShowOpenDialog(const OpenDialogRequest& request, const DialogHost& host, std::string* folderUsed) {
    Browser b;
    std::error_code ec;
    b.folder = request.initialFolder;
    if (b.folder.empty() || !fs::is_directory(b.folder, ec)) b.folder = HomeFolder();
    if (!fs::is_directory(b.folder, ec)) b.folder = "/";
    b.Refresh(request.filters);

    const std::string popupId = request.title + "###openDialog";
    std::string chosen;
    bool done = false;
    bool first = true;
    int frames = 0;
    while (!done) {
        const Uint64 start = SDL_GetTicks64();
        bool escape = false;
        if (!host.pumpEvents(escape)) break;
        UI::BeginFrame();
        if (host.drawBehind) host.drawBehind();
        if (first) ImGui::OpenPopup(popupId.c_str());
        first = false;

        const ImGuiViewport* view = ImGui::GetMainViewport();
        const float d = UI::Density();
        const ImVec2 size(std::min(view->Size.x - 20.0f * d, 620.0f * d), std::min(view->Size.y - 60.0f * d, 440.0f * d));
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        ImGui::SetNextWindowPos(ImVec2(view->Pos.x + view->Size.x * 0.5f, view->Pos.y + view->Size.y * 0.5f),
                                ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0.95f, 0.95f, 0.95f, 1));
        bool keepOpen = true;
        if (ImGui::BeginPopupModal(popupId.c_str(), &keepOpen, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove)) {
            ImGui::TextUnformatted("Look in:");
            ImGui::SameLine();
            if (ImGui::Button("Up") && fs::path(b.folder) != fs::path(b.folder).root_path())
                b.Enter("..", request.filters);
            ImGui::SameLine();
            ImGui::TextUnformatted(b.folder.c_str());

            const float footer = ImGui::GetFrameHeightWithSpacing() * 3.0f + 8.0f * d;
            ImGui::BeginChild("##files", ImVec2(0, -footer), true);
            if (!b.error.empty()) ImGui::TextColored(ImVec4(0.7f, 0, 0, 1), "%s", b.error.c_str());
            std::string enter;
            for (size_t i = 0; i < b.entries.size(); ++i) {
                const FolderEntry& e = b.entries[i];
                const std::string label = (e.isFolder ? e.name + "/" : e.name) + "##" + std::to_string(i);
                if (ImGui::Selectable(label.c_str(), b.selected == int(i), ImGuiSelectableFlags_AllowDoubleClick)) {
                    b.selected = int(i);
                    if (!e.isFolder) b.fileName = e.name;
                    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                        if (e.isFolder) {
                            enter = e.name;
                        } else {
                            chosen = (fs::path(b.folder) / e.name).string();
                            done = true;
                        }
                    }
                }
            }
            ImGui::EndChild();
            if (!enter.empty()) b.Enter(enter, request.filters);

            ImGui::TextUnformatted("File name:");
            ImGui::SameLine();
            ImGui::SetNextItemWidth(-1);
            // The name field has the keyboard from the start: type a name or a path, then Enter.
            if (frames++ < 3 && !ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
            const bool typedEnter =
                ImGui::InputText("##name", &b.fileName, ImGuiInputTextFlags_EnterReturnsTrue);
            ImGui::TextUnformatted("Files of type:");
            ImGui::SameLine();
            ImGui::SetNextItemWidth(-1);
            if (!request.filters.empty()) {
                auto filterText = [&](size_t i) {
                    return request.filters[i].name + " (" + request.filters[i].pattern + ")";
                };
                if (ImGui::BeginCombo("##type", filterText(size_t(b.filter)).c_str())) {
                    for (size_t i = 0; i < request.filters.size(); ++i) {
                        if (ImGui::Selectable(filterText(i).c_str(), int(i) == b.filter)) {
                            b.filter = int(i);
                            b.Refresh(request.filters);
                        }
                    }
                    ImGui::EndCombo();
                }
            }
            if (!b.message.empty()) ImGui::TextColored(ImVec4(0.7f, 0, 0, 1), "%s", b.message.c_str());
            else ImGui::TextUnformatted("");
            ImGui::SameLine(ImGui::GetWindowWidth() - 180.0f * d);
            const bool open = ImGui::Button("Open", ImVec2(80.0f * d, 0));
            ImGui::SameLine();
            const bool cancel = ImGui::Button("Cancel", ImVec2(80.0f * d, 0)) || escape;
            if ((open || typedEnter) && !done) {
                if (b.fileName.empty() && b.selected >= 0 && b.entries[size_t(b.selected)].isFolder) {
                    b.Enter(b.entries[size_t(b.selected)].name, request.filters);
                } else if (!b.fileName.empty()) {
                    fs::path p(b.fileName);
                    if (p.is_relative()) p = fs::path(b.folder) / p;
                    if (fs::is_directory(p, ec)) {
                        b.Enter(p.string(), request.filters);
                    } else if (fs::is_regular_file(p, ec)) {
                        chosen = p.string();
                        done = true;
                    } else {
                        b.message = "File not found.";
                    }
                }
            }
            if (cancel) done = true;
            if (done) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        } else {
            done = true;
        }
        if (!keepOpen) done = true;
        ImGui::PopStyleColor();
        UI::EndFrame();
        host.present();
        // Without vertical sync nothing else holds this loop back.
        const Uint64 spent = SDL_GetTicks64() - start;
        if (spent < 16) SDL_Delay(Uint32(16 - spent));
    }
    if (folderUsed) *folderUsed = b.folder;
    return chosen;
}

}  // namespace Platform
