#pragma once

// The rendered pictures of text that the recognition tests read.

#include "image_file.h"

#include <gtest/gtest.h>

#include <string>

namespace winrt::tess::testing_support {

inline Image fixture(const std::string& name) {
    auto image = read_image_file(std::string(TESS_FIXTURES) + "/" + name + ".png");
    EXPECT_TRUE(image) << (image ? "" : image.error());
    return image ? *image : Image{};
}

} // namespace winrt::tess::testing_support
