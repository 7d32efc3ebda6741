/*
 * Creates the shipped plug-in after handing the linked-in factory content to the persistence
 * globals.
 */
#include "product/ProductPlugin.h"

#include <cstddef>
#include <string_view>

#include "persistence/PersistenceGlobals.h"
#include "product/LorimaneProductPlugin.h"

// The factory-content bundle, generated at build time (lorimane_factorycontent).
extern const unsigned char lorimane_factory_content[];
extern const std::size_t lorimane_factory_content_size;

std::unique_ptr<GenericPlugin> makeProductPlugin() {
    // Set first, since the constructor already builds the presets and loads the default one.
    PersistenceGlobals::setEmbeddedFactoryBundle(
        std::string_view(reinterpret_cast<const char*>(lorimane_factory_content), lorimane_factory_content_size));
    return std::make_unique<LorimaneProductPlugin>();
}
