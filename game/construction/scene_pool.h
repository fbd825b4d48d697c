#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/services.h"
#include "game/board/entity_template.h"
#include "game/construction/pool.h"

namespace cascade {

/// A pool of scene objects copied from a template. Idle objects are inactive children of the
/// pool's holder object; handed out, they are active and at scale one, still under the holder
/// until the caller re-parents them. Nothing is ever destroyed by the pool.
template <typename T>
class ScenePool : public IPool<T> {
public:
    T* Get() override {
        if (ObjectPool.empty()) Add(1);
        T* object = ObjectPool.front();
        ObjectPool.pop_front();
        object->GetTransform().SetLocalScale(Vec3::One());
        object->GetGameObject().SetActive(true);
        return object;
    }

    /// An object that is already idle is not taken twice, so it is never handed out twice.
    void Return(T* toReturn) override {
        if (!toReturn || std::find(ObjectPool.begin(), ObjectPool.end(), toReturn) != ObjectPool.end())
            return;
        toReturn->GetTransform().SetParent(_poolTransform, true);
        toReturn->GetGameObject().SetActive(false);
        ObjectPool.push_back(toReturn);
    }

    /// Makes `i` new idle objects.
    virtual void Add(int i) {
        for (int k = 0; k < i; ++k) {
            T& object = InstantiateEntity(*Original, this->Context(), _poolTransform);
            object.GetGameObject().SetActive(false);
            ObjectPool.push_back(&object);
        }
    }

    size_t IdleCount() const { return ObjectPool.size(); }
    GameObject& GetHolder() const { return *Holder; }

protected:
    /// The holder and the copies go into the context's scene; the copies' components are injected
    /// with its services, which must outlive the pool.
    ScenePool(const BuildContext& context, std::shared_ptr<EntityTemplate<T>> original,
              const std::string& poolName)
        : Original(std::move(original)), _scene(&context.scene), _services(context.services) {
        if (!Original) throw std::invalid_argument("The pool '" + poolName + "' has no template");
        Holder = &_scene->CreateObject(poolName);
        _poolTransform = &Holder->GetTransform();
    }
    BuildContext Context() const { return BuildContext(*_scene, _services); }

    std::shared_ptr<EntityTemplate<T>> Original;
    std::deque<T*> ObjectPool;
    GameObject* Holder = nullptr;
    Transform* _poolTransform = nullptr;

private:
    Scene* _scene;
    const Services* _services;
};

/// The entity template registered under a resource path; a clear error when there is none.
template <typename T>
std::shared_ptr<EntityTemplate<T>> LoadEntityTemplate(const std::string& path, const char* what) {
    auto source = Resources::Load(path);
    if (!source)
        throw std::invalid_argument(std::string("No template is registered for the ") + what + " at '" +
                                    path + "'");
    auto typed = std::dynamic_pointer_cast<EntityTemplate<T>>(source);
    if (!typed)
        throw std::invalid_argument(std::string("The template at '") + path + "' is not a template of the " +
                                    what);
    return typed;
}

}  // namespace cascade
