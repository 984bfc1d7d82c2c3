#pragma once

namespace krv
{

class CPropertyCollection;

namespace io
{

// An object whose properties travel through a property collection (scene files). Each class
// calls its parent's operation first, then handles its own properties.
class ISerializableObject
{
public:
    // Sets the object's properties into the collection; node classes set only the ones that
    // differ from their defaults.
    virtual void serialize(CPropertyCollection* collection) = 0;
    // Applies each own property for which the collection holds a value; a property missing from
    // it, or present without a value, leaves the field unchanged.
    virtual void deserialize(CPropertyCollection* collection) = 0;

protected:
    // Objects are never destroyed through this interface.
    ~ISerializableObject() = default;
};

} // namespace io
} // namespace krv
