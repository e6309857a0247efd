/*
 * Gives each source file that includes it its own copies of four Arial fonts, coloured red, green,
 * blue and grey.
 */
#pragma once

// The fonts the question decorators mark answers with.

#include "CFontInfo.h"

static const CFontInfo fiWrong(CAtlString(L"Arial"), 1, 14, false, false, false, 0xFFFF0000u);
static const CFontInfo fiRight(CAtlString(L"Arial"), 1, 14, false, false, false, 0xFF008000u);
static const CFontInfo fiActual(CAtlString(L"Arial"), 1, 14, false, false, false, 0xFF0000FFu);
static const CFontInfo fiText(CAtlString(L"Arial"), 1, 16, false, false, false, 0xFF808080u);
