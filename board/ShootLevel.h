#pragma once
// One row of the level table "Level": the draw weights, starting board, clock, mission and
// reward of a level. Member names are the JSON member names.
#include <string>

#include "core/DataJsonBase.h"
#include "core/JsonFields.h"

struct ShootLevel {
    int Level = 0;
    int Speedlevel = 1;
    int N2 = 0, N4 = 0, N8 = 0, N16 = 0, N32 = 0, N64 = 0, N128 = 0, N256 = 0, N512 = 0, N1024 = 0,
        N2048 = 0, N4096 = 0, N8192 = 0;
    std::string Picture;
    float Time = 0;
    int type = 0;
    std::string detail;
    int Reward = 0;

    // The weight of number 2^(k+1), k = 0..12.
    int Weight(int k) const {
        const int* w[] = {&N2,   &N4,   &N8,    &N16,   &N32,   &N64,  &N128,
                          &N256, &N512, &N1024, &N2048, &N4096, &N8192};
        return k >= 0 && k < 13 ? *w[k] : 0;
    }
};
PLK_JSON_RECORD(ShootLevel, Level, Speedlevel, N2, N4, N8, N16, N32, N64, N128, N256, N512, N1024,
                N2048, N4096, N8192, Picture, Time, type, detail, Reward)

using ShootLevelJson = DataJsonBase<ShootLevel>;
