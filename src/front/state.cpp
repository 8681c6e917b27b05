// The front ends' global state: one instance for the whole process.
#include "front/front.h"

std::FILE* output_stream;        // board and record printers write here
int computer_side;               // console: colour the engine plays
int ponder_enabled;              // "hard" / "easy"
int engine_side;                 // protocol: colour the engine plays
int force_mode;                  // protocol: only record moves
int protocol_version = 1;        // "protover N" with N >= 2 makes it 2
int analysing;                   // analysis mode ("analyze" .. "exit")
int waiting_for_turn;            // protocol: a set-up position waits for "go" or a move
int pondering;                   // protocol: the search running is a ponder search
int engine_has_moved;            // protocol: the engine played a move since "new" or "setboard"
