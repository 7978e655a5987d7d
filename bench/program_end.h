// The end of a benchmark's register as the real program ends: the window's
// close, then what main does once the event loop ends.
#pragma once
#include <chrono>
#include <memory>

#include "data/data_state.h"
#include "data/log.h"
#include "ui/app_controller.h"
#include "ui/register_window.h"

namespace tarvo {

// The seconds from the close to the end: every worker stopped, the files
// closed, the controller gone (`app` is empty afterwards).
inline double CloseToEnd(std::unique_ptr<ui::AppController>& app) {
    const auto start = std::chrono::steady_clock::now();
    app->Register()->close();
    app->StopWorkers();
    Data_CloseAll(gData);
    ProgramLog().Close();
    app.reset();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace tarvo
