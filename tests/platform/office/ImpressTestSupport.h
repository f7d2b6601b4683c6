// Presentations built through UNO for the presentation tests: slides, shapes and their properties,
// saved as PowerPoint 97 (.ppt).
#pragma once

#include "OfficeTestSupport.h"

#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <string>
#include <vector>

namespace quarnel::office::test {

// A new Impress document, hidden, with `slides` slides.
Reference<css::lang::XComponent> NewPresentation(int slides = 1);
Reference<css::drawing::XDrawPage> Slide(const Reference<css::lang::XComponent>& doc, int index);
// A shape of a service ("com.sun.star.drawing.TextShape") added to a slide; lengths in 1/100 mm.
Reference<css::drawing::XShape> AddShape(const Reference<css::lang::XComponent>& doc,
                                         const Reference<css::drawing::XDrawPage>& slide,
                                         const std::string& service, int x, int y, int width, int height);
void SetString(const Reference<css::drawing::XShape>& shape, const std::string& text);
// The text ranges of a shape's paragraphs, in order.
std::vector<Reference<css::uno::XInterface>> Paragraphs(const Reference<css::drawing::XShape>& shape);
// A cursor over characters [from, from + count) of a shape's text.
Reference<css::uno::XInterface> Characters(const Reference<css::drawing::XShape>& shape, int from, int count);
// Numbering on every paragraph of a shape: a NumberingType, its suffix and start.
void Number(const Reference<css::drawing::XShape>& shape, sal_Int16 type, const std::string& suffix,
            sal_Int16 start);
// A bullet character of the office's own symbol font on every paragraph of a shape.
void Bullet(const Reference<css::drawing::XShape>& shape, const std::string& character);
// Text boxes of Latin and Chinese text on a slide whose weights differ by script and place, one shape
// each from the slide's first free index, and the Bold that reading the text portion by portion gives
// each of them (-1, 0 or -2), in the same order. Among them: bold parts at either end or inside, other
// scripts' weights in between, and a field whose text is longer than
// the one place it takes.
std::vector<std::string> AddMixedScriptBold(const Reference<css::lang::XComponent>& doc,
                                            const Reference<css::drawing::XDrawPage>& slide);
// A legacy entrance effect (presentation::AnimationEffect), waited for until it is in the slide's tree.
void Animate(const Reference<css::drawing::XDrawPage>& slide, const Reference<css::drawing::XShape>& shape,
             int effect);
// A one-pixel picture for a graphic shape.
void SetPicture(const Reference<css::drawing::XShape>& shape);
// Stores as PowerPoint 97 under the path; the document stays open (and is then the file's document).
void SavePpt(const Reference<css::lang::XComponent>& doc, const std::string& path);
void SavePptAndClose(const Reference<css::lang::XComponent>& doc, const std::string& path);

}  // namespace quarnel::office::test
