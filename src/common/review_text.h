#pragma once
// The review's words: the reason of a marked move, the marks and the engine's problems, in the
// current language or the one named.
#include <string>
#include <string_view>

#include "review/game_review.h"

std::string ReasonText(const Reason& reason, std::string_view language = {});
// "Blunder" / "大悪手"; "" for no mark.
std::string MarkName(MoveMark mark, std::string_view language = {});
// What the player is told when the review cannot run or stops.
std::string ReviewProblemText(const GameReview& review, std::string_view language = {});
// There is no analysis engine on this device (the desktop's text, or the browser's).
std::string NoEngineText(std::string_view language = {});
