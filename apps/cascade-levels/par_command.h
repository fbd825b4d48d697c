#pragma once

#include <string>
#include <vector>

// par-table: the shipped pars the game shows beside the swipe count, written from the solver.
int ParTableCommand(const std::vector<std::string>& args);
