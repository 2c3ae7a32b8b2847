#include "gldraw/gltexture.h"

#include "gldraw/glapi.h"

#include "Art/artist.h"
#include "Art/bitmap.h"
#include "base/bstream.h"
#include "base/log.h"
#include "res/resid.h"
#include "res/ressource.h"

#include <algorithm>
#include <new>
#include <vector>

namespace vek {

namespace {

// How a bitmap format goes to OpenGL; a format of 0 means compressed data.
struct UploadFormat {
    GLenum format;
    GLenum type;
    GLenum internal;
};

// Indexed by the bitmap format number.
const UploadFormat k_upload_formats[] = {
    {0, 0, 0},
    {GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_INTENSITY},
    {GL_BGR, GL_UNSIGNED_BYTE, GL_RGB},
    {GL_RGB, GL_UNSIGNED_BYTE, GL_RGB},
    {GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA},
    {GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA},
    {0, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT},
    {0, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
    {0, 0, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
    {0, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB5},
    {GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RGBA4},
    {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RGB5_A1},
};

const std::uint32_t k_opaque_white = 0xFFFFFFFF;

GLint s_saved_binding = 0;

bool is_compressed(unsigned format)
{
    return format >= Bitmap::BF_DXT1 && format <= Bitmap::BF_DXT5;
}

// The border around a smaller picture must be transparent where the
// format has alpha; the others may keep what OpenGL leaves there.
bool has_alpha(unsigned format)
{
    return format == Bitmap::BF_BGRA8 || format == Bitmap::BF_RGBA8 || format == Bitmap::BF_ARGB4444 ||
           format == Bitmap::BF_ARGB1555;
}

// Formats OpenGL keeps without alpha: it reads back as 1 everywhere.
bool stored_without_alpha(unsigned format)
{
    return format == Bitmap::BF_BGR8 || format == Bitmap::BF_RGB8 || format == Bitmap::BF_RGB565 ||
           format == Bitmap::BF_DXT1;
}

// Only the 8-bit formats are looked at; the others count as translucent.
bool every_alpha_full(const Bitmap& bitmap)
{
    const unsigned format = bitmap.format();
    if (format != Bitmap::BF_BGRA8 && format != Bitmap::BF_RGBA8)
        return false;
    const std::size_t count = std::size_t(bitmap.size().x) * std::size_t(bitmap.size().y);
    const unsigned char* pixel = bitmap.data();
    for (std::size_t i = 0; i < count; ++i, pixel += 4)
        if (pixel[3] != 0xFF)
            return false;
    return true;
}

// Filtering at the picture's right and bottom edges reads one texel beyond
// it; without a transparent border that texel holds whatever OpenGL left
// there, so the last column and row are repeated into it.
void repeat_edges(const Bitmap& bitmap, const UploadFormat& gl, const Vector2<int>& texture_size)
{
    const int w = bitmap.size().x;
    const int h = bitmap.size().y;
    const bool right = texture_size.x > w;
    const bool below = texture_size.y > h;
    if (w <= 0 || h <= 0 || (!right && !below))
        return;
    const std::size_t bpp = std::size_t(bitmap.bpp());
    const std::size_t stride = std::size_t(w) * bpp;
    const unsigned char* pixels = bitmap.data();
    if (right) {
        // One texel a row, each row starting on the unpack alignment.
        GLint alignment = 1;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        const std::size_t a = std::size_t(std::max(alignment, 1));
        const std::size_t step = (bpp + a - 1) / a * a;
        std::vector<unsigned char> column(step * std::size_t(h));
        for (int y = 0; y < h; ++y)
            std::copy_n(pixels + std::size_t(y) * stride + stride - bpp, bpp, column.data() + std::size_t(y) * step);
        glTexSubImage2D(GL_TEXTURE_2D, 0, w, 0, 1, h, gl.format, gl.type, column.data());
    }
    if (below) {
        // With the corner when the column was added.
        const unsigned char* last = pixels + std::size_t(h - 1) * stride;
        std::vector<unsigned char> row(last, last + stride);
        if (right)
            row.insert(row.end(), last + stride - bpp, last + stride);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, h, right ? w + 1 : w, 1, gl.format, gl.type, row.data());
    }
}

int power_of_two_above(int side)
{
    if (side <= 0)
        return 0;
    int result = 1;
    while (result < side)
        result <<= 1;
    return result;
}

} // namespace

void gl_save_binding()
{
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s_saved_binding);
}

void gl_restore_binding()
{
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s_saved_binding));
}

GLTexture::~GLTexture()
{
    release(true);
}

void GLTexture::reserved()
{
    report_assertion(__FILE__, __LINE__, "Unimplemented code reached.");
}

void GLTexture::free_cache()
{
    delete[] m_cache;
    m_cache = nullptr;
}

void GLTexture::prepare(const Vector2<int>& image_size)
{
    free_cache();
    m_opaque = false;
    if (!m_name)
        glGenTextures(1, &m_name);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_image_width = image_size.x;
    m_image_height = image_size.y;
    m_width = power_of_two_above(image_size.x);
    m_height = power_of_two_above(image_size.y);
}

bool GLTexture::upload(const Bitmap& bitmap)
{
    // What is drawn with this name changes; a new name may be one given
    // back. First: what the artists hold back is drawn now, and the binding
    // saved is the one that drawing leaves.
    Artist::textures_changed(native_handle());
    gl_save_binding();
    prepare(bitmap.size());
    const unsigned format = bitmap.format();
    if (format < Bitmap::BF_L8 || format > Bitmap::BF_ARGB1555) {
        gl_restore_binding();
        return true;
    }
    const UploadFormat& gl = k_upload_formats[format];
    // The transparent border around a smaller picture counts too: filtering
    // reads it at the picture's edges.
    const bool filled = m_width == m_image_width && m_height == m_image_height;
    m_opaque = stored_without_alpha(format) || (filled && every_alpha_full(bitmap));
    if (is_compressed(format)) {
        // Level 0 only: the data after it holds the mipmaps, and OpenGL
        // refuses a size that is not exactly that of the level.
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, gl.internal, m_width, m_height, 0, bitmap.image_bytes(),
                               bitmap.data());
    } else {
        std::vector<unsigned char> border;
        if ((m_width != m_image_width || m_height != m_image_height) && has_alpha(format))
            border.assign(std::size_t(m_width) * std::size_t(m_height) * 4, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, gl.internal, m_width, m_height, 0, gl.format, gl.type,
                     border.empty() ? nullptr : border.data());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_image_width, m_image_height, gl.format, gl.type,
                        bitmap.data());
        if (border.empty())
            repeat_edges(bitmap, gl, {m_width, m_height});
    }
    const GLenum error = glGetError();
    gl_restore_binding();
    return error == GL_NO_ERROR;
}

bool GLTexture::copy_from_frame(const RectI& rect)
{
    Artist::textures_changed(native_handle());
    gl_save_binding();
    prepare({rect.width, rect.height});
    m_opaque = true;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, m_width, m_height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    const std::size_t row = std::size_t(std::max(rect.width, 0)) * 3;
    const std::size_t rows = std::size_t(std::max(rect.height, 0));
    std::vector<unsigned char> read(row * rows);
    std::vector<unsigned char> turned(read.size());
    if (!read.empty()) {
        glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGB, GL_UNSIGNED_BYTE, read.data());
        for (std::size_t y = 0; y < rows; ++y)
            std::copy_n(read.data() + (rows - 1 - y) * row, row, turned.data() + y * row);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rect.width, rect.height, GL_RGB, GL_UNSIGNED_BYTE,
                        turned.data());
    }
    const GLenum error = glGetError();
    gl_restore_binding();
    return error == GL_NO_ERROR;
}

void GLTexture::release(bool delete_name)
{
    if (delete_name && m_name) {
        Artist::textures_changed(native_handle());
        glDeleteTextures(1, &m_name);
        glGetError();
        m_name = 0;
    }
    free_cache();
}

std::uint32_t GLTexture::pixel_at_uv(const Vector2<float>& uv)
{
    return pixel_at({static_cast<int>(uv.x * float(m_width)), static_cast<int>(uv.y * float(m_height))});
}

std::uint32_t GLTexture::pixel_at(const Vector2<int>& texel)
{
    if (!m_name || m_width <= 0 || m_height <= 0)
        return k_opaque_white;
    if (!m_cache) {
        const std::size_t count = std::size_t(m_width) * std::size_t(m_height);
        m_cache = new (std::nothrow) std::uint32_t[count];
        if (!m_cache)
            return k_opaque_white;
        // What a failed read leaves must still be a defined answer.
        std::fill_n(m_cache, count, k_opaque_white);
        gl_save_binding();
        glBindTexture(GL_TEXTURE_2D, m_name);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_cache);
        gl_restore_binding();
    }
    const int x = std::clamp(texel.x, 0, m_width - 1);
    const int y = std::clamp(texel.y, 0, m_height - 1);
    return m_cache[std::size_t(m_width) * std::size_t(y) + std::size_t(x)];
}

SharedPtr<Resource> GLTextureLoader::create(const ResDesc& desc, const SharedPtr<ResImage>& image)
{
    if (!image || !image->m_buffer)
        return SharedPtr<Resource>();
    Bitmap bitmap;
    BStream stream(image->m_buffer.get());
    if (!bitmap.read(desc.m_id.m_name.extension(), stream))
        return SharedPtr<Resource>();
    SharedPtr<GLTexture> texture(new GLTexture);
    if (!texture->upload(bitmap))
        return SharedPtr<Resource>();
    return texture;
}

} // namespace vek
