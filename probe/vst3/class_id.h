#pragma once
// A class id as text: 32 hexadecimal digits, the way moduleinfo.json names
// classes and the way Windows hosts print them. The digits read the id's bytes
// as a GUID: the first four bytes as one little-endian 32-bit number, the next
// two pairs each as a little-endian 16-bit number, then the last eight bytes in
// order. So the id declared with the words 0xE831FF31, 0xF2D54301, 0x928EBBEE,
// 0x25697802 reads "E831FF31F2D54301928EBBEE25697802" whatever its byte order
// in memory.
#include <cstddef>

#include "probe/vst3/vst3_interface.h"

constexpr size_t kClassIdTextLength = 32;

// Writes the upper-case digits and a terminator.
void FormatClassId(const vst3::TUID& id, char (&text)[kClassIdTextLength + 1]);

// Reads exactly 32 hexadecimal digits (either case) of `length` characters;
// false, with `id` untouched, for anything else: other lengths, braces, dashes,
// spaces, signs.
bool ParseClassId(const char* text, size_t length, vst3::TUID& id);
// The same for a terminated text; false for a null one.
bool ParseClassId(const char* text, vst3::TUID& id);
