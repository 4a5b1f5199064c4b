; main.s - Quillmoth's demo cartridge: a luna moth's night flight.
;
; A title screen ("QUILLMOTH", "PRESS START"), then the flight: the moth,
; steered with the D-pad, flutters over a night landscape that scrolls
; across both nametables, under a moon, to a little tune.
;
;   D-pad   fly             A       chirp (pulse 2 with a pitch sweep)
;   Start   pause           B       blip (a DMC sample)
;   Select  scroll speed: slow, fast, still
;
; Board 0 (NROM-256): 32 KB program ROM, 8 KB character ROM, vertical
; mirroring. Assemble with ca65 and link with demo.cfg.
;
; Structure: reset initialises the console and enters the title. The NMI
; at the start of every vblank copies the sprite page to OAM by DMA,
; uploads the palette when it changed, sets the scroll, then plays a frame
; of sound. The main loop waits for that NMI, reads the pad, and updates
; the current screen, which only writes RAM (the sprite page, the palette
; copy, the scroll) for the next NMI to show.

.linecont +              ; a backslash continues a line (the pictures in chr.s)

.include "nes.inc"
.include "tiles.inc"

; ---- tile numbers (pattern table $0000 for the background) --------------
TILE_BLANK          = $00
TILE_STAR_DOT       = $01
TILE_STAR_PLUS      = $02
TILE_STAR_SPARKLE   = $03
TILE_STAR_PAIR      = $04
BANNER_TILES        = $80   ; 4 x 16 quadrant tiles of the title banner
; the text font sits at the ASCII codes of its characters, $20-$5A
TILE_HILL           = $60
TILE_HILL_BUSH      = $61
TILE_HILL_TOP       = $62
TILE_HILL_UP        = $63
TILE_HILL_DOWN      = $64
TILE_TREE_TOP       = $65
TILE_TREE_FOOT      = $66
TILE_GRASS          = $70
TILE_GRASS_FLOWER   = $71
TILE_SOIL           = $72
TILE_SOIL_SPECK     = $73
TILE_SOIL_STONE     = $74

; ---- sprite tiles (pattern table $1000), each a 2x2 group ----------------
SPR_MOTH_OPEN       = $00
SPR_MOTH_CLOSED     = $04
SPR_MOON            = $08

; ---- screen layout ----------------------------------------------------------
GROUND_ROW          = 26    ; first tile row of the meadow
SCREEN_ROWS         = 30
WORLD_COLUMNS       = 64    ; two nametables side by side

MOTH_MIN_X          = 8
MOTH_MAX_X          = 232
MOTH_MIN_Y          = 16
MOTH_MAX_Y          = 192
MOTH_SPEED          = 2     ; pixels a frame
MOON_X              = 200
MOON_Y              = 28

STATE_TITLE         = 0
STATE_FLIGHT        = 1

; Sprite page layout: four entries of four bytes (Y, tile, attributes, X)
; per 16x16 figure. The moth comes first so it passes in front of the moon.
OAM_MOTH            = 0
OAM_MOON            = 16

; ---- cartridge header -----------------------------------------------------
.segment "HEADER"
    .byte "NES", $1A
    .byte 2                 ; 2 x 16 KB program ROM
    .byte 1                 ; 1 x 8 KB character ROM
    .byte $01               ; board 0, vertical mirroring
    .byte $00
    .res 8, 0

; ---- variables --------------------------------------------------------------
.segment "ZEROPAGE"
frame_count:    .res 1      ; counts NMIs; the main loop waits for a change
render_on:      .res 1      ; zero while the main loop writes VRAM itself
palette_dirty:  .res 1      ; nonzero: the NMI uploads `palette`
ppu_ctrl:       .res 1      ; what the NMI writes to PPUCTRL, less the
ppu_mask:       .res 1      ;   nametable bit that comes from scroll_x
scroll_x:       .res 2      ; 0-511 across the two nametables
pad:            .res 1      ; buttons held this frame
pad_new:        .res 1      ; buttons pressed since the last frame
state:          .res 1
seed:           .res 2      ; pseudo-random generator state
ptr:            .res 2
column:         .res 1      ; world drawing: the column being drawn
hill_top:       .res 1      ;   its first hill row
hill_shape:     .res 1      ;   tile for that row
tree_row:       .res 1      ;   the row of its tree top, or $FF
row:            .res 1
moth_x:         .res 1
moth_y:         .res 1
moth_tile:      .res 1
figure_x:       .res 1      ; draw_figure arguments
figure_y:       .res 1
figure_attr:    .res 1
flap:           .res 1      ; frames until the wings change
paused:         .res 1
speed:          .res 1      ; index into scroll_speeds
twinkle:        .res 1

.segment "OAM"
oam:            .res 256

.segment "BSS"
palette:        .res 32

; =============================================================== code ====
.segment "CODE"

.proc reset
    sei
    cld
    ldx #$40
    stx FRAME_CTR           ; no frame-counter interrupt
    ldx #$FF
    txs
    inx
    stx PPUCTRL             ; no NMI yet
    stx PPUMASK             ; rendering off
    stx DMC_FREQ            ; no DMC interrupt
    bit PPUSTATUS           ; clear a stale vblank flag
    ; The PPU needs about a frame to warm up; wait for two vblanks and
    ; clear the RAM in between.
:   bit PPUSTATUS
    bpl :-
    txa
clear:
    sta $0000, x
    sta $0100, x
    sta $0300, x
    sta $0400, x
    sta $0500, x
    sta $0600, x
    sta $0700, x
    inx
    bne clear
    jsr hide_sprites
:   bit PPUSTATUS
    bpl :-

    lda #$1D
    sta seed
    lda #$C3
    sta seed + 1
    jsr sound_init
    lda #CTRL_NMI | CTRL_SPR_1000
    sta ppu_ctrl
    sta PPUCTRL             ; NMIs from now on
    jsr title_enter
main_loop:
    jsr wait_frame
    jsr read_pad
    lda state
    cmp #STATE_FLIGHT
    beq flight
    jsr title_update
    jmp main_loop
flight:
    jsr flight_update
    jmp main_loop
.endproc

; nmi: the start of vblank, about 2270 CPU cycles in which VRAM is free.
.proc nmi
    pha
    txa
    pha
    tya
    pha
    lda render_on
    beq sound
    ; Sprites: DMA the page at `oam` into the PPU's object memory.
    lda #0
    sta OAMADDR
    lda #>oam
    sta OAMDMA
    lda palette_dirty
    beq scroll
    bit PPUSTATUS           ; reset the address latch
    lda #>PALETTE_RAM
    sta PPUADDR
    lda #<PALETTE_RAM
    sta PPUADDR
    ldx #0
:   lda palette, x
    sta PPUDATA
    inx
    cpx #32
    bne :-
    lda #0
    sta palette_dirty
scroll:
    ; The PPUADDR writes above used the register PPUSCROLL and PPUCTRL
    ; share; writing these after them sets the whole scroll again.
    lda scroll_x + 1
    and #CTRL_NT_RIGHT
    ora ppu_ctrl
    sta PPUCTRL
    bit PPUSTATUS
    lda scroll_x
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    lda ppu_mask
    sta PPUMASK
sound:
    jsr sound_update
    inc frame_count
    pla
    tay
    pla
    tax
    pla
    rti
.endproc

.proc irq
    rti
.endproc

; wait_frame: return after the next NMI.
.proc wait_frame
    lda frame_count
:   cmp frame_count
    beq :-
    rts
.endproc

; read_pad: the buttons of player 1 into `pad`, newly pressed ones into
; `pad_new`. Writing 1 then 0 to JOY1 latches the buttons; eight reads
; shift them out, A first. A DMC fetch landing on a read can make the pad
; skip a bit, so the pad is read until two reads agree.
.proc read_pad
    lda pad
    pha                     ; last frame's buttons
reread:
    jsr read_once
    sta ptr
    jsr read_once
    cmp ptr
    bne reread
    sta pad
    pla
    eor #$FF
    and pad
    sta pad_new
    rts
read_once:
    lda #1
    sta JOY1
    lsr a                   ; A = 0; also the loop's end marker below
    sta JOY1
    lda #$01                ; a 1 shifted out of bit 7 ends the loop
:   pha
    lda JOY1
    lsr a                   ; bit 0 -> carry
    pla
    rol a
    bcc :-
    rts
.endproc

; screen_off: rendering off at the start of a vblank, NMI left doing sound
; only, so the caller may write VRAM freely.
.proc screen_off
    lda #0
    sta render_on
    jsr wait_frame
    lda #0
    sta PPUMASK
    rts
.endproc

; screen_on: the NMI takes over again: sprites, palette, scroll, rendering.
.proc screen_on
    lda #MASK_SHOW
    sta ppu_mask
    lda #1
    sta palette_dirty
    sta render_on
    jmp wait_frame
.endproc

; hide_sprites: every entry of the sprite page below the screen.
.proc hide_sprites
    lda #$FF
    ldx #0
:   sta oam, x
    inx
    bne :-
    rts
.endproc

; random: next pseudo-random byte in A. A 16-bit linear feedback shift
; register (polynomial $0039, maximal length) stepped twice: cheap enough
; to call for every tile of the world, and random enough for stars and
; flowers. Keeps X and Y.
.proc random
    lda seed
    asl a
    rol seed + 1
    bcc :+
    eor #$39
:   asl a
    rol seed + 1
    bcc :+
    eor #$39
:   sta seed
    eor seed + 1
    rts
.endproc

; load_palette: the 32 bytes at ptr into `palette`, uploaded next NMI.
.proc load_palette
    ldy #31
:   lda (ptr), y
    sta palette, y
    dey
    bpl :-
    lda #1
    sta palette_dirty
    rts
.endproc

; set_vram_address: PPUADDR from ptr.
.proc set_vram_address
    bit PPUSTATUS
    lda ptr + 1
    sta PPUADDR
    lda ptr
    sta PPUADDR
    rts
.endproc

; star_tile: a tile of night sky for A = the pseudo-random byte: mostly
; empty, now and then one of the four stars.
.proc star_tile
    cmp #236
    bcc empty
    and #$03
    clc
    adc #TILE_STAR_DOT
    rts
empty:
    lda #TILE_BLANK
    rts
.endproc

; draw_figure: a 16x16 figure of four sprites at (figure_x, figure_y) from
; tile A (top-left, top-right, bottom-left, bottom-right), into the
; sprite page at offset X. Leaves X past the four entries.
.proc draw_figure
    ldy #0
piece:
    pha
    lda figure_y
    clc
    adc figure_dy, y
    sec
    sbc #1                  ; sprites appear one line below their Y
    sta oam, x
    pla
    sta oam + 1, x
    pha
    lda figure_attr
    sta oam + 2, x
    lda figure_x
    clc
    adc figure_dx, y
    sta oam + 3, x
    pla
    clc
    adc #1
    inx
    inx
    inx
    inx
    iny
    cpy #4
    bne piece
    rts
.endproc

.segment "RODATA"
figure_dx:  .byte 0, 8, 0, 8
figure_dy:  .byte 0, 0, 8, 8
.segment "CODE"

.include "title.s"
.include "flight.s"
.include "sound.s"
.include "music.s"
.include "chr.s"

.segment "VECTORS"
    .word nmi, reset, irq
