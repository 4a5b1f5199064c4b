; music.s - "Moonlit Flight", the demo's tune: eight bars in A minor
; (Am F C G | Am F E Am) at 112 beats a minute, a quarter note being 32
; frames. Every channel's stream is a whole number of bars long, so the
; four loop together.

; Pitches within an octave; play N_A, 4, Q is the A above middle C.
N_C  = 0
N_Cs = 1
N_D  = 2
N_Ds = 3
N_E  = 4
N_F  = 5
N_Fs = 6
N_G  = 7
N_Gs = 8
N_A  = 9
N_As = 10
N_B  = 11

; Lengths in frames.
S   = 8         ; sixteenth
E   = 16        ; eighth
Q   = 32        ; quarter
DQ  = 48        ; dotted quarter
H   = 64        ; half
DH  = 96        ; dotted half

.macro play pitch, octave, length
    .assert (octave) >= 2 && (octave) <= 6, error, "pitch out of range"
    .byte ((octave) - 2) * 12 + (pitch) + 1, length
.endmacro

.macro rest length
    .byte 0, length
.endmacro

; A bar of bass: root, root, fifth, root, octave, fifth. The triangle
; sounds an octave below the pulse channels for the same period, so the
; bass is written an octave above where it sounds.
.macro bass_bar root, root_octave, fifth, fifth_octave
    play root, root_octave, Q
    play root, root_octave, E
    play fifth, fifth_octave, E
    play root, root_octave, Q
    play root, root_octave + 1, E
    play fifth, fifth_octave, E
.endmacro

DRUM_KICK   = 1
DRUM_SNARE  = 2
DRUM_HAT    = 3

.segment "RODATA"

song_streams:
    .word melody, harmony, bass, drums

melody:
    play N_E, 5, Q          ; Am
    play N_A, 4, E
    play N_C, 5, E
    play N_E, 5, E
    play N_D, 5, E
    play N_C, 5, Q
    play N_F, 5, DQ         ; F
    play N_E, 5, E
    play N_D, 5, E
    play N_C, 5, E
    play N_A, 4, Q
    play N_G, 4, E          ; C
    play N_C, 5, E
    play N_E, 5, E
    play N_G, 5, E
    play N_E, 5, Q
    play N_D, 5, E
    play N_C, 5, E
    play N_D, 5, H          ; G
    play N_B, 4, Q
    play N_G, 4, Q
    play N_E, 5, Q          ; Am
    play N_A, 4, E
    play N_C, 5, E
    play N_E, 5, E
    play N_A, 5, E
    play N_G, 5, Q
    play N_F, 5, E          ; F
    play N_E, 5, E
    play N_F, 5, E
    play N_A, 5, E
    play N_G, 5, Q
    play N_F, 5, Q
    play N_E, 5, E          ; E
    play N_D, 5, E
    play N_B, 4, E
    play N_D, 5, E
    play N_E, 5, Q
    play N_Gs, 4, Q
    play N_A, 4, DH         ; Am
    rest Q
    .byte SONG_LOOP

harmony:
    play N_C, 4, H          ; Am
    play N_E, 4, H
    play N_C, 4, H          ; F
    play N_A, 3, H
    play N_E, 4, H          ; C
    play N_C, 4, H
    play N_D, 4, H          ; G
    play N_B, 3, H
    play N_C, 4, H          ; Am
    play N_E, 4, H
    play N_A, 3, H          ; F
    play N_C, 4, H
    play N_B, 3, H          ; E7
    play N_D, 4, H
    play N_C, 4, H          ; Am
    play N_E, 4, H
    .byte SONG_LOOP

bass:
    bass_bar N_A, 3, N_E, 4 ; A2 and E3 as heard
    bass_bar N_F, 3, N_C, 4
    bass_bar N_C, 4, N_G, 3
    bass_bar N_G, 3, N_D, 4
    bass_bar N_A, 3, N_E, 4
    bass_bar N_F, 3, N_C, 4
    bass_bar N_E, 3, N_B, 3
    play N_A, 3, Q
    play N_A, 3, E
    play N_E, 4, E
    play N_A, 3, H
    .byte SONG_LOOP

drums:
    .byte DRUM_KICK, E, DRUM_HAT, E, DRUM_SNARE, E, DRUM_HAT, E
    .byte DRUM_KICK, E, DRUM_HAT, S, DRUM_HAT, S, DRUM_SNARE, E, DRUM_HAT, E
    .byte DRUM_KICK, E, DRUM_HAT, E, DRUM_SNARE, E, DRUM_HAT, E
    .byte DRUM_KICK, E, DRUM_HAT, S, DRUM_HAT, S, DRUM_SNARE, S, DRUM_SNARE, S, DRUM_SNARE, E
    .byte SONG_LOOP

; Drums, by number: noise period index (higher = deeper), start volume and
; fall per frame (4.4 fixed point).
drum_period:    .byte $0C, $07, $01
drum_attack:    .byte $C0, $A0, $60
drum_decay:     .byte $18, $0C, $18

; ---------------------------------------------------------------- blip ---
; A 1-bit delta sample: each bit moves the DMC output up (1) or down (0)
; by 2, least significant bit first. Runs of $FF then $00 make a triangle
; wave; longer runs give a lower and louder tone, so the blip falls from
; about 1.3 kHz to 220 Hz. Every cycle climbs before it falls and ends
; where it began, so the output level (which also scales the triangle and
; noise channels) returns to its starting point.
.macro blip_cycles count, run
    .repeat count
        .repeat run
            .byte $FF
        .endrepeat
        .repeat run
            .byte $00
        .endrepeat
    .endrepeat
.endmacro

.segment "DPCM"
blip_sample:
    blip_cycles 12, 1
    blip_cycles 10, 2
    blip_cycles 8, 3
    blip_cycles 6, 4
    blip_cycles 5, 6
    .repeat 5
        .byte $55           ; up, down: hold the level
    .endrepeat
BLIP_LENGTH = * - blip_sample
.assert (BLIP_LENGTH - 1) .mod 16 = 0, error, "a DMC sample is 16 * n + 1 bytes"
