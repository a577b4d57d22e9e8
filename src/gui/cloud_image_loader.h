#pragma once

#include "core/cloud_image_loader.h"

// Unset until the cloud file transfer sets it; without it a cloud image has
// no loader and shows the blank picture.
CloudImageLoaderFactory &cloudImageLoaderFactory();
