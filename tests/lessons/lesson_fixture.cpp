/*
 * Starts every lesson test from the same random seed and with piece slides turned off.
 */
#include "lesson_fixture.h"

#include "records/save_data.h"

LessonTest::LessonTest() : TestWorld({.seed = 12345}) { SaveData::SetChessAnime(false); }
