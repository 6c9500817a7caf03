/*
 * Logs a request URL only after platform::maskPassword has masked its password.
 */
#include "service/url_masking.h"

#include "platform/log.h"
#include "platform/url_masking.h"

namespace service {

void logRequestURL(std::string_view tmpl, std::string_view url) {
    platform::logf(tmpl, platform::maskPassword(url));
}

}  // namespace service
