// Draws Dear ImGui's output with an SDL renderer (geometry with the font
// atlas as texture).
#pragma once

struct SDL_Renderer;
struct ImDrawData;

namespace Platform::ImGuiRenderer {

bool CreateFontTexture(SDL_Renderer* renderer);
void DestroyFontTexture();
// Forgets the texture without releasing it (its renderer already took it along).
void ForgetFontTexture();
void RenderDrawData(SDL_Renderer* renderer, ImDrawData* drawData);

}  // namespace Platform::ImGuiRenderer
