/* The Wine runner's report (wine_run.c), which the launcher reads
 * (launch.h): once the program has ended, the runner's last output is one
 * line of this prefix, the program's exit code as a decimal number of 32
 * bits, and "\n". Shared by the runner's C and the launcher's C++. */
#pragma once

#define WINE_REPORT_PREFIX "halvorn-wine-run: exit code "
