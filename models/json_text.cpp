#include "models/json_text.h"

namespace tarvik {

nlohmann::ordered_json JsonText::parse(const QString &text)
{
    return nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
}

QString JsonText::textForm(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace tarvik
