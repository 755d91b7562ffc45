#pragma once
// Cairo and fontconfig, loaded when the program first draws or asks for a font rather than
// when it starts: the two libraries and the fifteen they need (pixman, FreeType, PNG, X11,
// xcb ...) cost about two milliseconds at every start, which scripts without windows and
// the tools should not pay. No program links them: their headers give the types, and each
// function the platform layer calls is defined here under its own name as a jump through a
// pointer. The pointers start at a stub that loads both libraries (once, for all of
// them) and then calls the real function, so callers need not know.

// Every Cairo and fontconfig function the program calls, each once: X(library, name),
// library 0 Cairo (with its FreeType font faces), 1 fontconfig.
#define QV_GRAPHICS_FUNCTIONS(X)                                                                             \
    X(0, cairo_arc)                                                                                          \
    X(0, cairo_clip)                                                                                         \
    X(0, cairo_close_path)                                                                                   \
    X(0, cairo_create)                                                                                       \
    X(0, cairo_destroy)                                                                                      \
    X(0, cairo_fill)                                                                                         \
    X(0, cairo_fill_preserve)                                                                                \
    X(0, cairo_font_face_destroy)                                                                            \
    X(0, cairo_font_options_create)                                                                          \
    X(0, cairo_font_options_destroy)                                                                         \
    X(0, cairo_font_options_set_antialias)                                                                   \
    X(0, cairo_font_options_set_hint_metrics)                                                                \
    X(0, cairo_format_stride_for_width)                                                                      \
    X(0, cairo_ft_font_face_create_for_pattern)                                                              \
    X(0, cairo_get_scaled_font)                                                                              \
    X(0, cairo_glyph_free)                                                                                   \
    X(0, cairo_image_surface_create)                                                                         \
    X(0, cairo_image_surface_create_for_data)                                                                \
    X(0, cairo_image_surface_create_from_png)                                                                \
    X(0, cairo_image_surface_create_from_png_stream)                                                         \
    X(0, cairo_image_surface_get_data)                                                                       \
    X(0, cairo_image_surface_get_format)                                                                     \
    X(0, cairo_image_surface_get_height)                                                                     \
    X(0, cairo_image_surface_get_stride)                                                                     \
    X(0, cairo_image_surface_get_width)                                                                      \
    X(0, cairo_line_to)                                                                                      \
    X(0, cairo_matrix_init_identity)                                                                         \
    X(0, cairo_matrix_init_scale)                                                                            \
    X(0, cairo_move_to)                                                                                      \
    X(0, cairo_new_path)                                                                                     \
    X(0, cairo_new_sub_path)                                                                                 \
    X(0, cairo_paint)                                                                                        \
    X(0, cairo_pattern_add_color_stop_rgb)                                                                   \
    X(0, cairo_pattern_create_linear)                                                                        \
    X(0, cairo_pattern_destroy)                                                                              \
    X(0, cairo_rectangle)                                                                                    \
    X(0, cairo_reset_clip)                                                                                   \
    X(0, cairo_restore)                                                                                      \
    X(0, cairo_save)                                                                                         \
    X(0, cairo_scale)                                                                                        \
    X(0, cairo_scaled_font_create)                                                                           \
    X(0, cairo_scaled_font_destroy)                                                                          \
    X(0, cairo_scaled_font_extents)                                                                          \
    X(0, cairo_scaled_font_get_user_data)                                                                    \
    X(0, cairo_scaled_font_set_user_data)                                                                    \
    X(0, cairo_scaled_font_status)                                                                           \
    X(0, cairo_scaled_font_text_extents)                                                                     \
    X(0, cairo_scaled_font_text_to_glyphs)                                                                   \
    X(0, cairo_set_antialias)                                                                                \
    X(0, cairo_set_line_cap)                                                                                 \
    X(0, cairo_set_line_join)                                                                                \
    X(0, cairo_set_line_width)                                                                               \
    X(0, cairo_set_scaled_font)                                                                              \
    X(0, cairo_set_source)                                                                                   \
    X(0, cairo_set_source_rgb)                                                                               \
    X(0, cairo_set_source_rgba)                                                                              \
    X(0, cairo_set_source_surface)                                                                           \
    X(0, cairo_show_glyphs)                                                                                  \
    X(0, cairo_show_text)                                                                                    \
    X(0, cairo_status)                                                                                       \
    X(0, cairo_stroke)                                                                                       \
    X(0, cairo_surface_destroy)                                                                              \
    X(0, cairo_surface_flush)                                                                                \
    X(0, cairo_surface_mark_dirty)                                                                           \
    X(0, cairo_surface_status)                                                                               \
    X(0, cairo_surface_write_to_png)                                                                         \
    X(0, cairo_translate)                                                                                    \
    X(1, FcConfigSubstitute)                                                                                 \
    X(1, FcDefaultSubstitute)                                                                                \
    X(1, FcFontList)                                                                                         \
    X(1, FcFontMatch)                                                                                        \
    X(1, FcFini)                                                                                             \
    X(1, FcFontSetDestroy)                                                                                   \
    X(1, FcInit)                                                                                             \
    X(1, FcObjectSetAdd)                                                                                     \
    X(1, FcObjectSetCreate)                                                                                  \
    X(1, FcObjectSetDestroy)                                                                                 \
    X(1, FcPatternAddInteger)                                                                                \
    X(1, FcPatternAddString)                                                                                 \
    X(1, FcPatternCreate)                                                                                    \
    X(1, FcPatternDestroy)                                                                                   \
    X(1, FcPatternGetString)

namespace platform::detail {

// The files loaded, by the library numbers of the list.
inline constexpr const char* kGraphicsLibraryFiles[] = {"libcairo.so.2", "libfontconfig.so.1"};

// Loads both libraries and points every function at them, unless done already. Called by
// the stubs; a program may call it to pay the loading at a time of its choosing. A
// library that cannot be loaded, or lacks a function, ends the process with a message:
// nothing can be drawn without them.
void LoadGraphicsLibraries();

} // namespace platform::detail
