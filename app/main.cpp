#include <cstdio>

#include "engine/log/Log.h"

int main() {
    engine::Log::Info("Tamarind starting");
    return 0;
}
