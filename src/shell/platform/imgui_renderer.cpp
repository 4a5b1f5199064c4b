#include "shell/platform/imgui_renderer.h"

#include <SDL.h>
#include <imgui.h>

#include <cstddef>

namespace Platform::ImGuiRenderer {

namespace {
SDL_Texture* fontTexture = nullptr;
}

bool CreateFontTexture(SDL_Renderer* renderer) {
    DestroyFontTexture();
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    fontTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!fontTexture) return false;
    SDL_UpdateTexture(fontTexture, nullptr, pixels, 4 * width);
    SDL_SetTextureBlendMode(fontTexture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(fontTexture, SDL_ScaleModeLinear);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(fontTexture));
    return true;
}

void DestroyFontTexture() {
    if (fontTexture) SDL_DestroyTexture(fontTexture);
    fontTexture = nullptr;
    if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
}

void ForgetFontTexture() { fontTexture = nullptr; }

void RenderDrawData(SDL_Renderer* renderer, ImDrawData* drawData) {
    if (!drawData || !fontTexture) return;
    const ImVec2 origin = drawData->DisplayPos;
    const ImVec2 scale = drawData->FramebufferScale;
    SDL_Rect oldClip;
    const bool hadClip = SDL_RenderIsClipEnabled(renderer);
    SDL_RenderGetClipRect(renderer, &oldClip);

    for (int n = 0; n < drawData->CmdListsCount; ++n) {
        const ImDrawList* list = drawData->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            const float x0 = (cmd.ClipRect.x - origin.x) * scale.x, y0 = (cmd.ClipRect.y - origin.y) * scale.y;
            const float x1 = (cmd.ClipRect.z - origin.x) * scale.x, y1 = (cmd.ClipRect.w - origin.y) * scale.y;
            if (x1 <= x0 || y1 <= y0) continue;
            const SDL_Rect clip{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
            SDL_RenderSetClipRect(renderer, &clip);

            const ImDrawVert* v = vertices + cmd.VtxOffset;
            const char* base = reinterpret_cast<const char*>(v);
            const float* xy = reinterpret_cast<const float*>(base + offsetof(ImDrawVert, pos));
            const float* uv = reinterpret_cast<const float*>(base + offsetof(ImDrawVert, uv));
            const SDL_Color* color = reinterpret_cast<const SDL_Color*>(base + offsetof(ImDrawVert, col));
            SDL_Texture* texture = static_cast<SDL_Texture*>(cmd.GetTexID());
            SDL_RenderGeometryRaw(renderer, texture, xy, int(sizeof(ImDrawVert)), color, int(sizeof(ImDrawVert)), uv,
                                  int(sizeof(ImDrawVert)), list->VtxBuffer.Size - int(cmd.VtxOffset),
                                  indices + cmd.IdxOffset, int(cmd.ElemCount), int(sizeof(ImDrawIdx)));
        }
    }
    SDL_RenderSetClipRect(renderer, hadClip ? &oldClip : nullptr);
}

}  // namespace Platform::ImGuiRenderer
