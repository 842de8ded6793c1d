#pragma once

#include <fmt/format.h>

#include <string>

namespace bench {

// An incidents dataset shaped like the real content: Chinese texts, rule nodes
// with variables and conditions, options with operations; every leaf a string.
// 3000 records are 3.3 MB and 195,001 values.
inline std::string SyntheticIncidents(int records) {
    std::string out = "[";
    for (int i = 0; i < records; ++i) {
        if (i) out += ",";
        out += fmt::format(
            R"({{"id":"incident{0:04}","name":"第{0}次奇遇：陽光毒男在中環","weight":"{1}",)"
            R"("description":"午飯時間，你在中環的茶餐廳遇見一位舊同學。他說最近轉了工，人工高了不少，問你有沒有興趣一起吃飯。",)"
            R"("conditions":[{{"type":"greaterEqual","variable":{{"key":"mood"}},"value":"{2}"}},)"
            R"({{"type":"less","variable":{{"key":"day"}},"value":"1800"}}],"options":[)",
            i, 10 + i % 90, i % 100);
        for (int o = 0; o < 3; ++o) {
            if (o) out += ",";
            out += fmt::format(
                R"({{"text":"選項{0}：一起吃飯","result":"你們談得很開心。","operations":[)"
                R"({{"type":"add","key":"cash","value":"{1}"}},{{"type":"add","key":"mood","value":"{2}"}},)"
                R"({{"type":"set","key":"incidents.incident{3:04}.done","value":"True"}}]}})",
                o, -120 * (o + 1), 5 - o * 4, i);
        }
        out += "]}";
    }
    return out + "]";
}

}  // namespace bench
