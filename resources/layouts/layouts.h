#pragma once

namespace resources {

// Registers the builder of every interface resource the screens name.
void registerLayouts();

}  // namespace resources
