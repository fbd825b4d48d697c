#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "engine/scene/template.h"

namespace cascade {

/// The template of an entity kind: a builder for its object, and the entity's template settings,
/// which every copy takes. Whoever holds the template may change the settings so that later
/// copies inherit them (the block pool gives its blocks the palette this way).
template <typename T>
class EntityTemplate final : public Template {
public:
    using Data = typename T::TemplateData;
    /// Adds the components and children to a fresh object and returns its entity.
    using Builder = std::function<T&(GameObject&)>;

    EntityTemplate(std::string name, Data data, Builder builder)
        : Template(std::move(name)), _data(std::move(data)), _builder(std::move(builder)) {}

    Data& GetData() { return _data; }
    const Data& GetData() const { return _data; }

    void Build(GameObject& object, const BuildContext&) const override {
        _builder(object).ApplyTemplate(_data);
    }

private:
    Data _data;
    Builder _builder;
};

/// Makes a copy of an entity template and returns its entity.
template <typename T>
T& InstantiateEntity(const EntityTemplate<T>& source, const BuildContext& context,
                     Transform* parent = nullptr) {
    GameObject& object = Instantiate(source, context, parent);
    return *object.GetComponent<T>();
}

}  // namespace cascade
