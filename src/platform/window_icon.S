/* The window's icon: the desktop icon's 64 px picture, built into the program. */
#ifdef _WIN32
	.section .rdata,"dr"
#else
	.section .rodata
#endif
	.balign 16
	.global krellix_window_icon
krellix_window_icon:
	.incbin KRELLIX_WINDOW_ICON
	.global krellix_window_icon_end
krellix_window_icon_end:
#ifdef __ELF__
	.section .note.GNU-stack,"",@progbits
#endif
