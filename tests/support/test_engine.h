// The engine of the test run, built before the suites run as the engine
// builds it at start-up (the Game, a table of the default size, one search
// thread, the English piece letters), and its Game under the name the tests
// use.
#pragma once

#include "board/game.h"
#include "driver/engine.h"

Engine& test_engine();
extern Game& game;
