// Pixel access of Bitmap, one pixel at a time.
#pragma once

#include "base/log.h"

namespace vek {

inline Color32 Bitmap::get_pixel(const Vector2<int>& p) const
{
    const unsigned char* pixel = m_data + (static_cast<long long>(p.y) * m_size.x + p.x) * m_bpp;
    switch (m_format) {
    case BF_L8:
        return {pixel[0], pixel[0], pixel[0], 255};
    case BF_BGR8:
        return {pixel[2], pixel[1], pixel[0], 255};
    case BF_RGB8:
        return {pixel[0], pixel[1], pixel[2], 255};
    case BF_BGRA8:
        return {pixel[2], pixel[1], pixel[0], pixel[3]};
    case BF_RGBA8:
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    default:
        report_assertion(__FILE__, __LINE__, "Invalid bitmap format");
        return {};
    }
}

inline void Bitmap::set_pixel(const Vector2<int>& p, const Color32& color)
{
    unsigned char* pixel = m_data + (static_cast<long long>(p.y) * m_size.x + p.x) * m_bpp;
    switch (m_format) {
    case BF_L8:
        pixel[0] = static_cast<unsigned char>((color.r * 76 + color.g * 150 + color.b * 29) / 255);
        break;
    case BF_BGR8:
        pixel[0] = color.b;
        pixel[1] = color.g;
        pixel[2] = color.r;
        break;
    case BF_RGB8:
        pixel[0] = color.r;
        pixel[1] = color.g;
        pixel[2] = color.b;
        break;
    case BF_BGRA8:
        pixel[0] = color.b;
        pixel[1] = color.g;
        pixel[2] = color.r;
        pixel[3] = color.a;
        break;
    case BF_RGBA8:
        pixel[0] = color.r;
        pixel[1] = color.g;
        pixel[2] = color.b;
        pixel[3] = color.a;
        break;
    default:
        report_assertion(__FILE__, __LINE__, "Invalid bitmap format");
        break;
    }
}

} // namespace vek
