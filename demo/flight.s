; flight.s - the game scene: the moth over a night landscape 512 pixels
; wide, the two nametables side by side, scrolled by PPUSCROLL and the
; nametable bit of PPUCTRL.

PAL_GREYSCALE   = $01       ; PPUMASK: the pause shows the picture in grey
NO_TREE         = $F0       ; tree_row of a column without a tree: far
                            ; from every row, and so is the row after it

.segment "CODE"

.proc flight_enter
    jsr screen_off
    lda #STATE_FLIGHT
    sta state
    lda #0
    sta scroll_x
    sta scroll_x + 1
    sta speed
    sta paused
    sta sound_paused
    lda #64
    sta moth_x
    lda #112
    sta moth_y
    lda #SPR_MOTH_OPEN
    sta moth_tile
    lda #1
    sta flap
    jsr hide_sprites
    jsr draw_world
    lda #<flight_palette
    sta ptr
    lda #>flight_palette
    sta ptr + 1
    jsr load_palette
    jmp screen_on
.endproc

; draw_world: both nametables, a column at a time (PPUDATA stepping 32),
; from the hill heights; then their attribute tables.
.proc draw_world
    lda ppu_ctrl
    ora #CTRL_INC_32
    sta PPUCTRL
    lda #0
    sta column
next_column:
    ; the column's VRAM address: $2000 + column, or $2400 + column - 32
    lda column
    and #31
    sta ptr
    lda column
    and #32
    lsr a
    lsr a
    lsr a                   ; 0 or 4
    ora #>NAMETABLE_LEFT
    sta ptr + 1
    jsr set_vram_address

    ; The ridge runs from height heights[column] at the column's left edge
    ; to heights[column + 1] at its right edge (in tiles above the meadow).
    ldx column
    lda heights, x
    and #$0F
    sta row                 ; left height, borrowed
    inx
    txa
    and #WORLD_COLUMNS - 1
    tax
    lda heights, x
    and #$0F                ; right height
    cmp row
    beq flat
    bcs rising
    ; falling to the right: the left edge is the higher
    lda #TILE_HILL_DOWN
    sta hill_shape
    lda row
    jmp shaped
rising:
    pha
    lda #TILE_HILL_UP
    sta hill_shape
    pla
    jmp shaped
flat:
    pha
    lda #TILE_HILL_TOP
    sta hill_shape
    pla
shaped:
    ; A = the higher edge; the ridge tile is that many rows above the meadow
    sta row
    lda #GROUND_ROW
    sec
    sbc row
    sta hill_top
    ; a tree stands on a flat ridge where the table marks one
    lda #NO_TREE
    sta tree_row
    lda hill_shape
    cmp #TILE_HILL_TOP
    bne no_tree
    ldx column
    lda heights, x
    bpl no_tree
    lda hill_top
    sec
    sbc #2
    sta tree_row
no_tree:

    lda #0
    sta row
next_row:
    lda row
    cmp hill_top
    bcs below_ridge
    ; sky, or the tree standing on the ridge
    cmp tree_row
    bne :+
    lda #TILE_TREE_TOP
    jmp put
:   sec
    sbc tree_row
    cmp #1
    bne :+
    lda #TILE_TREE_FOOT
    jmp put
:   lda row
    clc
    adc #1
    cmp hill_top
    bne :+
    lda #TILE_BLANK         ; keep the sky right above the ridge clear
    jmp put
:   jsr random
    jsr star_tile
    jmp put
below_ridge:
    bne :+
    lda hill_shape
    jmp put
:   cmp #GROUND_ROW
    bcs meadow
    jsr random
    cmp #24
    lda #TILE_HILL
    bcs put
    lda #TILE_HILL_BUSH
    jmp put
meadow:
    bne soil
    jsr random
    cmp #64
    lda #TILE_GRASS
    bcs put
    lda #TILE_GRASS_FLOWER
    jmp put
soil:
    jsr random
    cmp #20
    bcc :+
    cmp #84
    lda #TILE_SOIL
    bcs put
    lda #TILE_SOIL_SPECK
    jmp put
:   lda #TILE_SOIL_STONE
put:
    sta PPUDATA
    inc row
    lda row
    cmp #SCREEN_ROWS
    bne next_row

    inc column
    lda column
    cmp #WORLD_COLUMNS
    beq attributes
    jmp next_column

attributes:
    lda ppu_ctrl            ; PPUDATA steps 1 again
    sta PPUCTRL
    lda #>(NAMETABLE_LEFT + ATTRIBUTES)
    jsr world_attributes
    lda #>(NAMETABLE_RIGHT + ATTRIBUTES)
    ; fall through

; world_attributes: the attribute table at page A, offset $C0: palette 0
; for sky and hills (rows 0-25), 1 for the meadow (rows 26-29).
world_attributes:
    bit PPUSTATUS
    sta PPUADDR
    lda #<ATTRIBUTES
    sta PPUADDR
    ldx #0
:   lda world_attribute_rows, x
    sta PPUDATA
    inx
    cpx #64
    bne :-
    rts
.endproc

.proc flight_update
    lda pad_new
    and #PAD_START
    beq :+
    lda paused
    eor #1
    sta paused
    sta sound_paused
    lda #MASK_SHOW
    ldx paused
    beq set_mask
    ora #PAL_GREYSCALE
set_mask:
    sta ppu_mask
:   lda paused
    beq :+
    rts
:
    ; ---- buttons
    lda pad_new
    and #PAD_SELECT
    beq :+
    ldx speed
    inx
    cpx #SPEEDS
    bcc set_speed
    ldx #0
set_speed:
    stx speed
:   lda pad_new
    and #PAD_A
    beq :+
    lda #1
    sta chirp_request
:   lda pad_new
    and #PAD_B
    beq :+
    lda #1
    sta blip_request
:
    ; ---- steering, held within the screen
    lda pad
    and #PAD_LEFT
    beq :+
    lda moth_x
    sec
    sbc #MOTH_SPEED
    cmp #MOTH_MIN_X
    bcc :+
    sta moth_x
:   lda pad
    and #PAD_RIGHT
    beq :+
    lda moth_x
    clc
    adc #MOTH_SPEED
    cmp #MOTH_MAX_X + 1
    bcs :+
    sta moth_x
:   lda pad
    and #PAD_UP
    beq :+
    lda moth_y
    sec
    sbc #MOTH_SPEED
    cmp #MOTH_MIN_Y
    bcc :+
    sta moth_y
:   lda pad
    and #PAD_DOWN
    beq :+
    lda moth_y
    clc
    adc #MOTH_SPEED
    cmp #MOTH_MAX_Y + 1
    bcs :+
    sta moth_y
:
    ; ---- scrolling: 0-511, the ninth bit picks the nametable
    ldx speed
    lda scroll_x
    clc
    adc scroll_speeds, x
    sta scroll_x
    lda scroll_x + 1
    adc #0
    and #1
    sta scroll_x + 1

    ; ---- wings: beat faster while steering
    dec flap
    bne drawn
    lda moth_tile
    eor #SPR_MOTH_OPEN ^ SPR_MOTH_CLOSED
    sta moth_tile
    ldx #8
    lda pad
    and #PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT
    beq :+
    ldx #4
:   stx flap
drawn:
    ; ---- sprites: the moth bobs a pixel or two as it hovers
    lda frame_count
    lsr a
    lsr a
    and #15
    tax
    lda moth_y
    clc
    adc hover, x
    sta figure_y
    lda moth_x
    sta figure_x
    lda #0                  ; sprite palette 0
    sta figure_attr
    lda moth_tile
    ldx #OAM_MOTH
    jsr draw_figure
    lda #MOON_X
    sta figure_x
    lda #MOON_Y
    sta figure_y
    lda #1                  ; sprite palette 1
    sta figure_attr
    lda #SPR_MOON
    ldx #OAM_MOON
    jsr draw_figure
    jmp twinkle_stars
.endproc

.segment "RODATA"

scroll_speeds:  .byte 1, 2, 0
SPEEDS = * - scroll_speeds

hover:  .byte 0, 1, 1, 1, 2, 1, 1, 1, 0, <-1, <-1, <-1, <-2, <-1, <-1, <-1

; Ridge heights in tiles above the meadow at each column's left edge, for
; the 64 columns of the world (the last one meets the first). Steps of at
; most one tile keep the slopes at 45 degrees; $80 plants a tree on a
; flat stretch.
TREE = $80
heights:
    .byte 2, 3, 4, 5|TREE, 5, 6, 6, 5, 4, 3, 3|TREE, 3, 2, 2, 3, 4
    .byte 5, 6, 7, 7|TREE, 7, 6, 5, 4, 3, 2, 2|TREE, 2, 3, 3, 4, 4|TREE
    .byte 4, 3, 2, 2, 3, 4, 5, 5|TREE, 6, 7, 8, 8, 7, 6, 5, 5|TREE
    .byte 5, 4, 3, 2, 2, 3, 4, 4, 3, 2, 2|TREE, 2, 2|TREE, 2, 2, 2

world_attribute_rows:
    .res 48, $00            ; rows 0-23: sky and hills
    .res 8, $50             ; rows 24-25 hills, 26-27 meadow
    .res 8, $05             ; rows 28-29 meadow

flight_palette:
    .byte COLOUR_NIGHT, $30, $0B, $1B   ; sky and hills: stars, hill, ridge
    .byte COLOUR_NIGHT, $27, $07, $1A   ; meadow: flowers and stones, soil, grass
    .byte COLOUR_NIGHT, $30, $0B, $1B
    .byte COLOUR_NIGHT, $30, $0B, $1B
    .byte COLOUR_NIGHT, $30, $3A, $1A   ; moth: body, wings, wing edges
    .byte COLOUR_NIGHT, $38, $28, $30   ; moon: face, craters, lit limb
    .byte COLOUR_NIGHT, $30, $3A, $1A
    .byte COLOUR_NIGHT, $30, $3A, $1A

.segment "CODE"
