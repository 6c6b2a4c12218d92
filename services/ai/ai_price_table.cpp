#include "services/ai/ai_price_table.h"

#include "services/ai/model_resolver.h"

namespace tarvik {

AiPriceTable::Price AiPriceTable::priceOf(const QString &model)
{
    const std::optional<QString> family = ModelResolver::familyOf(model);
    if (family == QLatin1String("opus"))
        return {5, 25};
    if (family == QLatin1String("haiku"))
        return {1, 5};
    // Sonnet, and what the table does not know: the engine's long-standing rate.
    return {3, 15};
}

} // namespace tarvik
