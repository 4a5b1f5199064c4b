; title.s - the title screen: starry sky, the QUILLMOTH banner, the moth
; flying figures of eight, and a blinking PRESS START.

BANNER_ADDRESS  = NAMETABLE_LEFT + 6 * 32 + 2   ; rows 6-9, columns 2-29
BANNER_WIDTH    = 28
BANNER_ROWS     = 4

TITLE_MOTH_X    = 120       ; centre of the figure of eight
TITLE_MOTH_Y    = 116

PAL_TEXT_INK    = 4 * 1 + 1 ; palette entries of PRESS START (palette 1)
PAL_TEXT_SHADOW = 4 * 1 + 2
PAL_STARS       = 1         ; palette 0, colour 1: every star in the sky
COLOUR_NIGHT    = $01       ; the backdrop: deep blue
COLOUR_BLACK    = $0F
COLOUR_WHITE    = $30

.segment "CODE"

.proc title_enter
    jsr screen_off
    lda #STATE_TITLE
    sta state
    lda #0
    sta scroll_x
    sta scroll_x + 1
    sta paused
    sta sound_paused
    jsr hide_sprites

    ; The sky: stars at random over the whole left nametable.
    lda #<NAMETABLE_LEFT
    sta ptr
    lda #>NAMETABLE_LEFT
    sta ptr + 1
    jsr set_vram_address
    ; Rows with words stay starless: a star there would take the words'
    ; palette, or read as a stray mark beside them.
    ldy #0
sky_row:
    ldx #32
sky_tile:
    jsr random
    jsr star_tile
    pha
    lda starless_rows, y
    beq :+
    pla
    lda #TILE_BLANK
    pha
:   pla
    sta PPUDATA
    dex
    bne sky_tile
    iny
    cpy #SCREEN_ROWS
    bne sky_row
    ; The attribute table follows the 960 tiles directly.
    ldx #0
:   lda title_attributes, x
    sta PPUDATA
    inx
    cpx #64
    bne :-

    ; The banner, four rows of quadrant tiles.
    lda #<BANNER_ADDRESS
    sta ptr
    lda #>BANNER_ADDRESS
    sta ptr + 1
    ldx #0
banner_line:
    jsr set_vram_address
    ldy #BANNER_WIDTH
:   lda banner, x
    sta PPUDATA
    inx
    dey
    bne :-
    lda ptr
    clc
    adc #32
    sta ptr
    bcc :+
    inc ptr + 1
:   cpx #BANNER_WIDTH * BANNER_ROWS
    bne banner_line

    lda #<title_texts
    sta ptr
    lda #>title_texts
    sta ptr + 1
    jsr draw_texts

    lda #<title_palette
    sta ptr
    lda #>title_palette
    sta ptr + 1
    jsr load_palette
    jmp screen_on
.endproc

.proc title_update
    ; The moth flies a figure of eight: x follows one sine period while y
    ; follows two, a step every other frame.
    lda frame_count
    lsr a
    and #63
    tay
    lda eight_x, y
    clc
    adc #TITLE_MOTH_X
    sta figure_x
    lda eight_y, y
    clc
    adc #TITLE_MOTH_Y
    sta figure_y
    lda #0
    sta figure_attr
    lda frame_count
    and #4
    ; A is 0 or 4: SPR_MOTH_OPEN or SPR_MOTH_CLOSED
    ldx #OAM_MOTH
    jsr draw_figure

    ; PRESS START blinks by switching its colours to the backdrop's.
    lda frame_count
    and #$20
    beq shown
    lda #COLOUR_NIGHT
    sta palette + PAL_TEXT_INK
    sta palette + PAL_TEXT_SHADOW
    jmp blinked
shown:
    lda #COLOUR_WHITE
    sta palette + PAL_TEXT_INK
    lda #COLOUR_BLACK
    sta palette + PAL_TEXT_SHADOW
blinked:
    jsr twinkle_stars

    lda pad_new
    and #PAD_START
    beq :+
    lda #1
    sta chirp_request
    jmp flight_enter
:   rts
.endproc

; twinkle_stars: every eighth frame the stars take the next brightness of
; a slow shimmer. Also marks the palette for upload.
.proc twinkle_stars
    lda frame_count
    and #7
    bne done
    inc twinkle
    lda twinkle
    and #7
    tax
    lda shimmer, x
    sta palette + PAL_STARS
done:
    lda #1
    sta palette_dirty
    rts
.endproc

; draw_texts: lines of text from the list at ptr: each a VRAM address
; (word) and the characters up to a zero; the list ends with address 0.
.proc draw_texts
    ldy #0
next:
    lda (ptr), y
    sta column              ; address low, borrowed
    iny
    lda (ptr), y
    beq done
    bit PPUSTATUS
    sta PPUADDR
    lda column
    sta PPUADDR
    iny
:   lda (ptr), y
    beq end_of_line
    sta PPUDATA
    iny
    bne :-
end_of_line:
    ; step the pointer past the line so Y can start again at 0
    iny
    tya
    clc
    adc ptr
    sta ptr
    bcc :+
    inc ptr + 1
:   ldy #0
    beq next
done:
    rts
.endproc

.segment "RODATA"

; 1 for the rows of the banner and of the lines of text.
starless_rows:
    .byte 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0
    .byte 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0

title_texts:
    .word NAMETABLE_LEFT + 12 * 32 + 8
    .byte "A MOONLIT FLIGHT", 0
    .word NAMETABLE_LEFT + 18 * 32 + 10
    .byte "PRESS START", 0
    .word NAMETABLE_LEFT + 22 * 32 + 3
    .byte "D-PAD FLY  A CHIRP  B BLIP", 0
    .word NAMETABLE_LEFT + 24 * 32 + 4
    .byte "SELECT SPEED  START PAUSE", 0
    .word 0

; Attribute table of the title: a byte per 32x32 pixels, two bits per
; 16x16 quarter (bits 0-1 top left, 2-3 top right, 4-5 bottom left, 6-7
; bottom right). Palette 3 for the banner (rows 6-9, columns 2-29) and the
; line under it, 1 for PRESS START, 2 for the help lines, 0 elsewhere.
title_attributes:
    .byte $00, $00, $00, $00, $00, $00, $00, $00    ; rows 0-3
    .byte $C0, $F0, $F0, $F0, $F0, $F0, $F0, $30    ; rows 4-7
    .byte $0C, $0F, $0F, $0F, $0F, $0F, $0F, $03    ; rows 8-11
    .byte $00, $00, $0F, $0F, $0F, $0F, $00, $00    ; rows 12-15
    .byte $00, $00, $40, $50, $50, $10, $00, $00    ; rows 16-19
    .byte $80, $A0, $A0, $A0, $A0, $A0, $A0, $20    ; rows 20-23
    .byte $00, $0A, $0A, $0A, $0A, $0A, $0A, $02    ; rows 24-27
    .byte $00, $00, $00, $00, $00, $00, $00, $00    ; rows 28-29

title_palette:
    .byte COLOUR_NIGHT, $30, $0F, $0F   ; sky: stars
    .byte COLOUR_NIGHT, $30, $0F, $0F   ; PRESS START (blinks)
    .byte COLOUR_NIGHT, $21, $0F, $0F   ; help lines
    .byte COLOUR_NIGHT, $28, $27, $38   ; banner: gold, amber, pale gold
    .byte COLOUR_NIGHT, $30, $3A, $1A   ; moth: body, wings, wing edges
    .byte COLOUR_NIGHT, $38, $28, $30   ; moon: face, craters, lit limb
    .byte COLOUR_NIGHT, $30, $3A, $1A
    .byte COLOUR_NIGHT, $30, $3A, $1A

shimmer:    .byte $30, $30, $20, $30, $10, $20, $30, $20

; The figure of eight: 56 sin(t) and 10 sin(2t) over 64 steps.
eight_x:
    .byte 0, 5, 11, 16, 21, 26, 31, 36, 40, 43, 47, 49, 52, 54, 55, 56
    .byte 56, 56, 55, 54, 52, 49, 47, 43, 40, 36, 31, 26, 21, 16, 11, 5
    .byte <-0, <-5, <-11, <-16, <-21, <-26, <-31, <-36, <-40, <-43, <-47, <-49, <-52, <-54, <-55, <-56
    .byte <-56, <-56, <-55, <-54, <-52, <-49, <-47, <-43, <-40, <-36, <-31, <-26, <-21, <-16, <-11, <-5
eight_y:
    .repeat 2
    .byte 0, 2, 4, 6, 7, 8, 9, 10, 10, 10, 9, 8, 7, 6, 4, 2
    .byte <-0, <-2, <-4, <-6, <-7, <-8, <-9, <-10, <-10, <-10, <-9, <-8, <-7, <-6, <-4, <-2
    .endrepeat

; The banner in half-tile blocks (tiles.inc), 56 x 8 blocks = 28 x 4 tiles.
banner:
    banner_row 0, "..###..#...#..###..#.....#.....#...#..###..#####.#...#..", \
               ".#...#.#...#...#...#.....#.....##.##.#...#...#...#...#.."
    banner_row 1, ".#...#.#...#...#...#.....#.....#.#.#.#...#...#...#...#..", \
               ".#...#.#...#...#...#.....#.....#.#.#.#...#...#...#####.."
    banner_row 2, ".#.#.#.#...#...#...#.....#.....#...#.#...#...#...#...#..", \
               ".#..#..#...#...#...#.....#.....#...#.#...#...#...#...#.."
    banner_row 3, "..##.#..###...###..#####.#####.#...#..###....#...#...#..", \
               "........................................................"

.segment "CODE"
