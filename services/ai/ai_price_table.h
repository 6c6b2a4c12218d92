#pragma once

#include <QString>

namespace tarvik {

// What the hosted models cost, in US dollars per million tokens, as the
// provider listed them on `asOf`. Prices change; this one table is the place
// to mend them. A model of no listed family is priced as Sonnet.
class AiPriceTable
{
public:
    struct Price
    {
        double inputPerMillion = 0;
        double outputPerMillion = 0;
        double cost(qint64 inputTokens, qint64 outputTokens) const
        {
            return double(inputTokens) * inputPerMillion / 1'000'000
                   + double(outputTokens) * outputPerMillion / 1'000'000;
        }
    };

    static constexpr const char *asOf = "2026-11-01";

    static Price priceOf(const QString &model);
};

} // namespace tarvik
