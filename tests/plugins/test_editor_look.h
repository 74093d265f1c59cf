#pragma once
// What a test plug-in's editor paints, as 0xRRGGBB: the field, the band across
// its top 40 pixels, and a 60 x 60 square whose top left corner is at
// squareLeft, squareTop. Known colours let a test tell the editor's picture
// from a blank or foreign one.
#include <cstdint>

struct STestEditorLook {
    uint32_t field;
    uint32_t band;
    uint32_t square;
    int squareLeft;
    int squareTop;
};
