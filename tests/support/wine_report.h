/* The Wine runner's lines (wine_run.c), which the launcher reads (launch.h).
 * Shared by the runner's C and the launcher's C++.
 *
 * The runner's first output, before it starts the program, is the line
 * WINE_RUN_START. Once the program has ended, its last output is the
 * report: "\n", which ends the program's last line when that had no line end
 * of its own, then one line of WINE_REPORT_PREFIX and the program's exit code
 * as a decimal number of 32 bits, or, when the program's process was killed
 * by a signal, WINE_REPORT_KILLED and the signal's number; then "\n". */
#pragma once

#define WINE_RUN_START "halvorn-wine-run: starting the program\n"
#define WINE_REPORT_PREFIX "halvorn-wine-run: exit code "
#define WINE_REPORT_KILLED "halvorn-wine-run: killed by signal "
