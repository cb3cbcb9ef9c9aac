/* The viewer's code in two groups: first what a session in a terminal runs (start-up, the
   document, the terminal display, the main loop), in the order of the link, and after it the code
   that such a session does not run: the pixel display, the fonts, the picture renderer, the
   unwinder, and what the compiler marks as unlikely to run. The kernel maps a program's code in
   64 KB blocks around each page it runs, so a text session maps the first group only.

   Added to the linker's own script (INSERT): the rest of the layout stays the linker's, and an
   archive or member named here that is not linked matches nothing. Static initialisers
   (.text.startup) stay with the first group, since they all run. */
SECTIONS
{
  .text.cold :
  {
    *(.text.unlikely .text.unlikely.* .text.*_unlikely)
    *libvideziza_pixels.a:*(.text .text._*)
    *libvideziza_fonts.a:*(.text .text._*)
    *libvideziza_render.a:*(.text .text._*)
    *libgcc_eh.a:*(.text .text._*)
    *libstdc++.a:eh_*.o(.text .text._*)
  }
}
INSERT AFTER .fini;
