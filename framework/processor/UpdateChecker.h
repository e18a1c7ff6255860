#pragma once

namespace tarsik
{
/** Tells the update service once per instance which product and host are in use.
    This first form sends nothing. */
class UpdateChecker
{
public:
    UpdateChecker() = default;
};
} // namespace tarsik
