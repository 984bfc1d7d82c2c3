#pragma once

#include <atomic>
#include <cstdlib>

#include "engine/core/Mutex.h"

namespace krv::core
{

template <typename T>
class CSingleton;

// Creates the one object of T on first use, under a lock of T's own, and destroys it from the
// exit list. Asked for again after that destruction, it makes the object anew. T derives from
// CSingleton<T> and from IReferenceCounted.
template <typename T>
class CSingletonHolder
{
public:
    using DestroyAction = void (*)(T*);

    static T* instance()
    {
        // The fast path takes no lock; the pointer is atomic so that it is read safely while
        // another thread is creating the object.
        if (T* existing = s_instance.load(std::memory_order_acquire))
        {
            return existing;
        }
        CClassLock guard;
        T* object = s_instance.load(std::memory_order_acquire);
        if (!object)
        {
            s_destroyAction = nullptr;
            if (s_destroyed)
            {
                onDeadReference();
                s_destroyed = false;
            }
            object = new T();
            // Published only once the whole object is built, so that another thread's lock-free
            // read never sees a half-constructed one.
            s_instance.store(object, std::memory_order_release);
            std::atexit(&destroySingleton);
        }
        return object;
    }

    static void destroySingleton()
    {
        if (!s_instance.load(std::memory_order_acquire))
        {
            return;
        }
        CClassLock guard;
        if (T* object = s_instance.load(std::memory_order_acquire))
        {
            if (s_destroyAction)
            {
                s_destroyAction(object);
            }
            else
            {
                object->release();
            }
            s_instance.store(nullptr, std::memory_order_release);
            s_destroyed = true;
        }
    }

private:
    friend class CSingleton<T>;

    // Called when an object destroyed during exit is asked for again; it is simply made anew.
    static void onDeadReference() {}

    // Owns the class-level mutex, made on first use and released at exit. Anything that asks for
    // the singleton after that (a late message during exit, when only one thread is left) runs
    // unlocked rather than touching a released mutex.
    struct SLockOwner
    {
        CMutex* mutex = new CMutex();
        ~SLockOwner()
        {
            CMutex* old = mutex;
            mutex = nullptr;
            old->release();
        }
    };

    static CMutex* classMutex()
    {
        static SLockOwner owner;
        return owner.mutex;
    }

    class CClassLock
    {
    public:
        CClassLock() : m_mutex(classMutex())
        {
            if (m_mutex)
            {
                m_mutex->lock();
            }
        }
        ~CClassLock()
        {
            if (m_mutex)
            {
                m_mutex->unlock();
            }
        }
        CClassLock(const CClassLock&) = delete;
        CClassLock& operator=(const CClassLock&) = delete;

    private:
        CMutex* m_mutex;
    };

    inline static std::atomic<T*> s_instance{nullptr};
    inline static bool s_destroyed = false;
    inline static DestroyAction s_destroyAction = nullptr;
};

// The base of a singleton class: keeps the holder's data right from the object's own constructor
// and destructor, so that an object released by any path is never handed out again. The holder
// publishes the address itself once the object is fully built; T's constructor must therefore
// not ask for its own instance.
template <typename T>
class CSingleton
{
protected:
    CSingleton()
    {
        CSingletonHolder<T>::s_destroyed = false;
        CSingletonHolder<T>::s_destroyAction = nullptr;
    }
    ~CSingleton()
    {
        T* current = CSingletonHolder<T>::s_instance.load(std::memory_order_acquire);
        if (current && static_cast<CSingleton*>(current) == this)
        {
            CSingletonHolder<T>::s_instance.store(nullptr, std::memory_order_release);
        }
        CSingletonHolder<T>::s_destroyed = true;
        CSingletonHolder<T>::s_destroyAction = nullptr;
    }
    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;
};

} // namespace krv::core
