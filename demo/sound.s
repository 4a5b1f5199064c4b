; sound.s - a small music player and two sound effects, run once a frame
; from the NMI. All five channels of the audio unit are in use:
;
;   pulse 1    melody            (constant volume, envelope in software)
;   pulse 2    harmony; the A-button chirp borrows it (hardware envelope,
;              length counter and pitch sweep)
;   triangle   bass              (linear counter held on, silenced by a
;                                 zero reload)
;   noise      drums             (period per drum, envelope in software)
;   DMC        the B-button blip (a 1-bit delta sample of our own)
;
; The main loop only raises requests (chirp_request, blip_request,
; sound_paused); every register write happens here, inside the NMI.

; Channel numbers of the player, and their byte offset as pointer index.
CH_MELODY   = 0
CH_HARMONY  = 1
CH_BASS     = 2
CH_DRUMS    = 3
CHANNELS    = 4

; Song stream bytes: a note (0 = rest, 1-60 = C2-B6) or drum number
; followed by its length in frames, or SONG_LOOP to start over.
SONG_LOOP   = $FF

DUTY_12     = $00
DUTY_25     = $40
DUTY_50     = $80
VOL_CONST   = $30       ; length counter halted, constant volume

SWEEP_OFF   = $08       ; negate set: a disabled sweep never mutes low notes

; Volumes are 4.4 fixed point; the high nibble is what the channel gets.
MELODY_DUTY     = DUTY_25
MELODY_ATTACK   = $B0
MELODY_DECAY    = $04   ; one step every four frames...
MELODY_FLOOR    = $50   ; ...down to a soft sustain
HARMONY_DUTY    = DUTY_50
HARMONY_ATTACK  = $60
HARMONY_DECAY   = $02
HARMONY_FLOOR   = $20

CHIRP_FRAMES    = 18    ; pulse 2 belongs to the chirp this long
BLIP_RATE       = $0D   ; DMC rate index 13: 84 CPU cycles a bit, 21.3 kHz

.segment "ZEROPAGE"
song_ptr:       .res CHANNELS * 2   ; read position of each channel's stream
song_timer:     .res CHANNELS       ; frames until the next event
song_vol:       .res CHANNELS       ; current volume (4.4)
song_decay:     .res CHANNELS
song_floor:     .res CHANNELS
song_note:      .res CHANNELS       ; last note, so the chirp can give it back
chirp_request:  .res 1              ; set by the game, cleared here
blip_request:   .res 1
sound_paused:   .res 1              ; nonzero: channels quiet, song held
chirp_timer:    .res 1

.segment "CODE"

; sound_init: channels on, sweeps off, the song from its start.
.proc sound_init
    lda #STATUS_PULSES | STATUS_TRIANGLE | STATUS_NOISE
    sta APU_STATUS
    lda #SWEEP_OFF
    sta SQ1_SWEEP
    sta SQ2_SWEEP
    lda #VOL_CONST          ; silent until the first note
    sta SQ1_VOL
    sta SQ2_VOL
    sta NOISE_VOL
    lda #$80
    sta TRI_LINEAR
    lda #0
    sta DMC_RAW
    ldx #CHANNELS - 1
:   jsr song_rewind
    lda #1
    sta song_timer, x       ; first event on the next update
    lda #0
    sta song_vol, x
    sta song_note, x
    dex
    bpl :-
    rts
.endproc

; song_rewind: channel X back to the start of its stream. Keeps X.
.proc song_rewind
    txa
    asl a
    tay
    lda song_streams, y
    sta song_ptr, y
    lda song_streams + 1, y
    sta song_ptr + 1, y
    rts
.endproc

; sound_update: one frame of music and effects. Called from the NMI.
.proc sound_update
    lda sound_paused
    beq playing
    ; Paused: everything quiet, the song holds its place.
    lda #VOL_CONST
    sta SQ1_VOL
    sta SQ2_VOL
    sta NOISE_VOL
    lda #$80
    sta TRI_LINEAR
    rts
playing:
    jsr start_effects
    ldx #0
channel:
    dec song_timer, x
    bne envelope
    jsr next_event
envelope:
    lda song_vol, x
    sec
    sbc song_decay, x
    bcc at_floor
    cmp song_floor, x
    bcs keep
at_floor:
    lda song_floor, x
keep:
    sta song_vol, x
    inx
    cpx #CHANNELS
    bne channel

    ; Volumes to the channels (the triangle has none).
    lda song_vol + CH_MELODY
    lsr a
    lsr a
    lsr a
    lsr a
    ora #MELODY_DUTY | VOL_CONST
    sta SQ1_VOL
    lda chirp_timer
    bne chirping
    lda song_vol + CH_HARMONY
    lsr a
    lsr a
    lsr a
    lsr a
    ora #HARMONY_DUTY | VOL_CONST
    sta SQ2_VOL
    jmp drums
chirping:
    dec chirp_timer
    bne drums
    ; The chirp is over: pulse 2 back to the harmony, on its current note.
    lda #SWEEP_OFF
    sta SQ2_SWEEP
    lda song_note + CH_HARMONY
    beq drums
    jsr pulse2_period
drums:
    lda song_vol + CH_DRUMS
    lsr a
    lsr a
    lsr a
    lsr a
    ora #VOL_CONST
    sta NOISE_VOL
    rts
.endproc

; next_event: read channel X's next note and start it. Keeps X.
.proc next_event
    txa
    asl a
    tay                     ; Y = pointer offset of the channel
    jsr fetch
    cmp #SONG_LOOP
    bne have_note
    jsr song_rewind
    jsr fetch
have_note:
    sta song_note, x
    jsr fetch
    sta song_timer, x
    lda song_note, x
    ; dispatch on the channel
    cpx #CH_HARMONY
    beq harmony
    bcs not_pulse
    ; ---- melody on pulse 1
    cmp #0
    beq rest
    tay
    lda note_lo - 1, y
    sta SQ1_LO
    lda note_hi - 1, y
    sta SQ1_HI              ; restarts the waveform; length halted
    lda #MELODY_FLOOR
    sta song_floor, x
    lda #MELODY_ATTACK
    sta song_vol, x
    lda #MELODY_DECAY
    sta song_decay, x
    rts
rest:
    lda #0
    sta song_vol, x
    sta song_floor, x
    rts
harmony:
    cmp #0
    beq rest
    lda #HARMONY_FLOOR
    sta song_floor, x
    lda #HARMONY_ATTACK
    sta song_vol, x
    lda #HARMONY_DECAY
    sta song_decay, x
    lda chirp_timer
    bne :+                  ; the chirp has the channel; the note waits
    lda song_note, x
    jsr pulse2_period
:   rts
not_pulse:
    cpx #CH_BASS
    bne drum
    ; ---- bass on the triangle: with the control bit set the linear
    ; counter reloads every quarter frame, so the note sounds until the
    ; reload value is made zero.
    cmp #0
    beq bass_rest
    tay
    lda #$FF
    sta TRI_LINEAR
    lda note_lo - 1, y
    sta TRI_LO
    lda note_hi - 1, y
    sta TRI_HI
    rts
bass_rest:
    lda #$80
    sta TRI_LINEAR
    rts
drum:
    ; ---- drums on the noise channel
    cmp #0
    beq rest
    tay
    lda drum_period - 1, y
    sta NOISE_LO
    lda drum_attack - 1, y
    sta song_vol, x
    lda drum_decay - 1, y
    sta song_decay, x
    lda #0
    sta song_floor, x
    lda #$08                ; load the length counter (halted by VOL_CONST)
    sta NOISE_HI
    rts

; fetch: byte at channel pointer Y, then advance it. Keeps X and Y.
fetch:
    stx save_x
    tya
    tax
    lda (song_ptr, x)
    inc song_ptr, x
    bne :+
    inc song_ptr + 1, x
:   ldx save_x
    rts
.endproc

; pulse2_period: pulse 2 to note A (1-60), restarting its waveform.
.proc pulse2_period
    tay
    lda note_lo - 1, y
    sta SQ2_LO
    lda note_hi - 1, y
    sta SQ2_HI
    rts
.endproc

; start_effects: begin the effects the game asked for.
.proc start_effects
    lda chirp_request
    beq blip
    lda #0
    sta chirp_request
    ; The chirp: a hardware envelope decaying from 15 (period 3), the
    ; length counter ending the note after 30 half frames, and the sweep
    ; unit shortening the period by a quarter 60 times a second, so the
    ; pitch climbs from 500 Hz until the channel mutes itself.
    lda #DUTY_50 | $03
    sta SQ2_VOL
    lda #$80 | $10 | $08 | $02  ; enable, divider period 1, negate, shift 2
    sta SQ2_SWEEP
    lda #$E0
    sta SQ2_LO
    lda #($1F << 3) | $00       ; length index 31 (30 half frames), period high 0
    sta SQ2_HI
    lda #CHIRP_FRAMES
    sta chirp_timer
blip:
    lda blip_request
    beq done
    lda #0
    sta blip_request
    ; The blip: stop the DMC, point it at the sample, start it again.
    lda #STATUS_PULSES | STATUS_TRIANGLE | STATUS_NOISE
    sta APU_STATUS
    lda #BLIP_RATE              ; no interrupt, no loop
    sta DMC_FREQ
    lda #<((blip_sample - $C000) / 64)
    sta DMC_START
    lda #(BLIP_LENGTH - 1) / 16
    sta DMC_LEN
    lda #STATUS_PULSES | STATUS_TRIANGLE | STATUS_NOISE | STATUS_DMC
    sta APU_STATUS
done:
    rts
.endproc

.segment "BSS"
save_x: .res 1

.segment "RODATA"

; Pulse timer periods for C2-B6: t = 1789773 / (16 f) - 1, with
; f = 440 * 2^((n - 69) / 12) for MIDI note n. The triangle steps through
; 32 levels instead of 16, so the same period sounds an octave lower there.
.define NOTE_PERIODS 1709, 1613, 1523, 1437, 1356, 1280, 1208, 1140, 1076, 1016,  959,  905, \
                      854,  806,  761,  718,  678,  640,  604,  570,  538,  507,  479,  452, \
                      427,  403,  380,  359,  338,  319,  301,  284,  268,  253,  239,  225, \
                      213,  201,  189,  179,  169,  159,  150,  142,  134,  126,  119,  112, \
                      106,  100,   94,   89,   84,   79,   75,   70,   66,   63,   59,   56
note_lo:    .lobytes NOTE_PERIODS
note_hi:    .hibytes NOTE_PERIODS   ; length index 0: loaded, then held
