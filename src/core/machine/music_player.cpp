#include "core/machine/music_player.h"

#include <algorithm>

#include "core/apu/apu.h"
#include "core/boards/nsf/nsf_board.h"
#include "core/cart/cartridge.h"
#include "core/cart/mirroring.h"
#include "core/machine/console.h"

namespace MusicPlayer {

namespace {
int position = 0;

const Nsf::Track& CurrentTrack(const NsfBoard& board) { return board.Music().tracks[size_t(board.Track())]; }

// Milliseconds before the fade and of the fade, or a negative length.
void Timing(const NsfBoard& board, int32_t& length, int32_t& fade) {
    const Nsf::Track& track = CurrentTrack(board);
    length = track.lengthMs;
    fade = track.fadeMs >= 0 ? track.fadeMs : kDefaultFadeMs;
}
}  // namespace

bool IsMusicFile(const std::vector<uint8_t>& file) { return Nsf::IsMusicFile(file); }

bool Load(const std::vector<uint8_t>& file, const char* romPath, std::string& reason) {
    Nsf::Music music;
    if (!Nsf::Parse(file, music, reason)) return false;
    Cartridge::ExtractGameName(romPath);
    // ".nsfe" is one letter longer than the four the name loses.
    std::string& name = Cartridge::gameName;
    if (!name.empty() && name.back() == '.') name.pop_back();
    PPU::DisableCIRAM(false);
    const std::vector<int>& order = music.playOrder;
    const auto first = std::find(order.begin(), order.end(), music.firstTrack);
    position = first == order.end() ? 0 : int(first - order.begin());
    Cartridge::mapper = std::make_unique<NsfBoard>(std::move(music));
    Select(position);
    APU::SetFadeLevel(1.0f);
    return true;
}

NsfBoard* Board() { return dynamic_cast<NsfBoard*>(Cartridge::GetMapper()); }

int Position() { return position; }

int Count() {
    const NsfBoard* board = Board();
    return board ? int(board->Music().playOrder.size()) : 0;
}

void Select(int place) {
    NsfBoard* board = Board();
    if (!board || board->Music().playOrder.empty()) return;
    const int count = Count();
    position = ((place % count) + count) % count;
    board->SelectTrack(board->Music().playOrder[size_t(position)]);
}

void Play(int place) {
    if (!Active()) return;
    Select(place);
    APU::SetFadeLevel(1.0f);
    Board()->StartTrack();
    Console::PowerOn();
}

void Next() { Play(position + 1); }
void Previous() { Play(position - 1); }
void Restart() { Play(position); }

void AfterFrame() {
    const NsfBoard* board = Board();
    if (!board) return;
    int32_t length, fade;
    Timing(*board, length, fade);
    if (length < 0) return;
    const double ms = double(board->CyclesPlayed()) / NsfBoard::kCpuHz * 1000.0;
    if (ms >= double(length) + double(fade)) {
        Next();
        return;
    }
    APU::SetFadeLevel(ms <= length ? 1.0f : float(1.0 - (ms - length) / double(fade)));
}

Status Now() {
    Status s;
    const NsfBoard* board = Board();
    if (!board) return s;
    const Nsf::Music& m = board->Music();
    s.title = m.title;
    s.artist = m.artist;
    s.copyright = m.copyright;
    s.label = CurrentTrack(*board).label;
    s.number = position + 1;
    s.count = Count();
    s.seconds = double(board->CyclesPlayed()) / NsfBoard::kCpuHz;
    const int32_t length = CurrentTrack(*board).lengthMs;
    s.length = length >= 0 ? length / 1000.0 : -1.0;
    s.missingChips = board->MissingChips();
    return s;
}

}  // namespace MusicPlayer
