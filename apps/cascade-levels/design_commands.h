#pragma once

#include <string>
#include <vector>

// The commands that judge and make levels: solve, generate and levels-report.
int SolveCommand(const std::vector<std::string>& args);
int GenerateCommand(const std::vector<std::string>& args);
int LevelsReportCommand(const std::vector<std::string>& args);
