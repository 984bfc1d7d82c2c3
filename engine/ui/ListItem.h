#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/video/AtlasTexture.h"

namespace krv::scene
{

// One item of a list: a text per text column, an image per image column, the template its element
// takes, its check state and Enabled, and an object the game hangs on it. The images and the
// object are held with a reference; copies add their own.
struct SListItem
{
    SListItem() = default;
    SListItem(const SListItem& other) { *this = other; }
    SListItem& operator=(const SListItem& other)
    {
        if (this == &other)
        {
            return *this;
        }
        clearImages();
        texts = other.texts;
        for (u32 i = 0; i < other.images.size(); ++i)
        {
            if (other.images[i] != nullptr)
            {
                other.images[i]->addReference();
            }
            images.pushBack(other.images[i]);
        }
        templateName = other.templateName;
        isChecked = other.isChecked;
        enabled = other.enabled;
        setUserData(other.userData);
        return *this;
    }
    ~SListItem()
    {
        clearImages();
        setUserData(nullptr);
    }

    // Holds the image in the column, growing the columns with none up to it.
    void setImage(u32 column, SAtlasTexture* image)
    {
        while (images.size() <= column)
        {
            images.pushBack(nullptr);
        }
        if (image != nullptr)
        {
            image->addReference();
        }
        if (images[column] != nullptr)
        {
            images[column]->release();
        }
        images[column] = image;
    }

    void setUserData(IReferenceCounted* data)
    {
        if (data != nullptr)
        {
            data->addReference();
        }
        if (userData != nullptr)
        {
            userData->release();
        }
        userData = data;
    }

    core::CArray<core::CStringW> texts;
    core::CArray<SAtlasTexture*> images;
    core::CNameId templateName;
    bool isChecked = false;
    bool enabled = true;
    IReferenceCounted* userData = nullptr;

private:
    void clearImages()
    {
        for (u32 i = 0; i < images.size(); ++i)
        {
            if (images[i] != nullptr)
            {
                images[i]->release();
            }
        }
        images.clear();
    }
};

} // namespace krv::scene
