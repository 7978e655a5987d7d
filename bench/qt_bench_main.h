// The main of a benchmark of the Qt front end: an offscreen application
// (unless the platform is set), then the benchmarks named on the command line.
#pragma once
#include <benchmark/benchmark.h>

#include <QApplication>

inline int QtBenchmarkMain(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
